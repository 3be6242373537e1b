// Every recorder page parser on arbitrary bytes, under every model variant, followed by
// the entry forms of what was read; the script list is checked against the plain search.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/page_scanning.h"
#include "recorder/frame_pages.h"
#include "recorder/script_pages.h"
#include "records/recorder_models.h"
#include "records/reservation.h"

namespace {

// Scans the region between the DrawArea div and the DrawData function for the c1, c3 and c5
// strings of index 0, 1, 2 and so on, stopping at the first empty c1. It aborts unless items holds
// the same number, title without br tags and channel text at every index, with no entries beyond.
void CheckScriptListAgainstPlainSearch(std::string_view page, const ReservationList& items) {
    std::string_view rest = page;
    const SjisString region = takeBetween("<DIV ID=\"DrawArea\">", "function\tDrawData(){", rest);
    int count = 0;
    for (int i = 0; !region.empty(); ++i) {
        const std::string at = "[" + std::to_string(i) + "]=\"";
        const SjisString number = peekScriptString("c1" + at, region);
        if (number.empty()) break;
        if (i >= items.count() || pageInt(number) != items[i].recorderNumber ||
            removeBrTags(peekScriptString("c3" + at, region)) != items[i].title ||
            peekScriptString("c5" + at, region) != items[i].channelText)
            std::abort();
        ++count;
    }
    if (count != items.count()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Bits 0-1 give netNaviVersion, bits 2-6 set the other model switches, and bit 7 goes to
    // selectedValue; for example, 0x85 gives version 1, two encoders and bit 7 set.
    const uint8_t flags = data[0];
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);

    RecorderModel model;
    model.netNaviVersion = flags & 3;
    model.encoderMax = (flags & 4) ? 2 : 1;
    model.ex5 = (flags & 8) ? 1 : 0;
    model.netNaviSelectStyle = (flags & 16) ? 1 : 0;
    model.folder = (flags & 32) ? 1 : 0;
    model.audioAutoChapter = (flags & 64) ? 1 : 0;

    ReservationList items;
    (void)parseFrameNumber(page);
    (void)parseScriptFrameNumber(page);
    (void)selectedValue(page, "dvdr", (flags & 128) != 0, model.netNaviSelectStyle != 0);

    // The entry forms are built from exactly what the frame parsers read into items.
    parseFrameList(page, model, items);
    parseFrameOptions(page, model, items);
    for (int i = 0; i < items.count(); ++i) {
        (void)parseFrameDetail(page, model, items[i]);
        (void)joinQuery(frameEntryForm(items[i], model, items));
    }

    // The check below compares items with the script search index by index, so after this call
    // items must hold only the script entries, whatever the frame parsers left.
    parseScriptList(page, items);
    CheckScriptListAgainstPlainSearch(page, items);
    parseScriptOptions(page, items);
    // An added blank entry runs detail parsing and the entry form on an empty reservation as well.
    items.add();
    for (int i = 0; i < items.count(); ++i) {
        parseScriptDetail(page, items, items[i]);
        (void)joinQuery(scriptEntryForm(items[i], items));
    }
    return 0;
}
