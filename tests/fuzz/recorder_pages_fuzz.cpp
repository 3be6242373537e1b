// Every recorder page parser on arbitrary bytes, under every model variant, followed by
// the entry forms of what was read; the script list is checked against the plain search.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/page_scanning.h"
#include "recorder/frame_pages.h"
#include "recorder/script_pages.h"
#include "records/reservation.h"
#include "records/recorder_models.h"

namespace {

void CheckScriptListAgainstPlainSearch(std::string_view page, const TRdScheduleItems& items) {
    std::string_view rest = page;
    const SjisString region = TakeBetween("<DIV ID=\"DrawArea\">", "function\tDrawData(){", rest);
    int count = 0;
    for (int i = 0; !region.empty(); ++i) {
        const std::string at = "[" + std::to_string(i) + "]=\"";
        const SjisString number = PeekBetween("c1" + at, "\"", region);
        if (number.empty()) break;
        if (i >= items.Count() || PageInt(number) != items[i].RdNo ||
            RemoveBrTags(PeekBetween("c3" + at, "\"", region)) != items[i].Title ||
            PeekBetween("c5" + at, "\"", region) != items[i].ChannelText)
            std::abort();
        ++count;
    }
    if (count != items.Count()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);

    TRdDefineItem model;
    model.NetNaviVer = flags & 3;
    model.EncoderMax = (flags & 4) ? 2 : 1;
    model.Ex5 = (flags & 8) ? 1 : 0;
    model.NetNaviSelectStyle = (flags & 16) ? 1 : 0;
    model.Folder = (flags & 32) ? 1 : 0;
    model.AudioAutoChapter = (flags & 64) ? 1 : 0;

    TRdScheduleItems items;
    (void)ParseRdFrameNo(page);
    (void)ParseRdScriptFrameNo(page);
    (void)SelectedValue(page, "dvdr", (flags & 128) != 0, model.NetNaviSelectStyle != 0);

    ParseRdList(page, model, items);
    ParseRdOptions(page, model, items);
    for (int i = 0; i < items.Count(); ++i) {
        (void)ParseRdDetail(page, model, items[i]);
        (void)JoinQuery(RdEntryForm(items[i], model, items));
    }

    ParseRdScriptList(page, items);
    CheckScriptListAgainstPlainSearch(page, items);
    ParseRdScriptOptions(page, items);
    items.Add();
    for (int i = 0; i < items.Count(); ++i) {
        ParseRdScriptDetail(page, items, items[i]);
        (void)JoinQuery(RdScriptEntryForm(items[i], items));
    }
    return 0;
}
