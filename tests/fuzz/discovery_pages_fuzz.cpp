// The discovery parsers on arbitrary pages: no crash, no endless walk, and every
// entry they add is one the setup screens can take.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Views the fuzz bytes as the page text without copying them.
    std::string_view page(reinterpret_cast<const char*>(data), size);

    Areas areas;
    parseAreaPage(page, areas);
    for (int i = 0; i < areas.count(); ++i) {
        const Area& a = areas.item(i);
        // Every area code must be 1 to 7 characters long and begin with '0'.
        if (a.addressNumber.empty() || a.addressNumber.size() > 7 || a.addressNumber[0] != '0')
            std::abort();
        // find must return this very entry, so no earlier entry shares its code.
        if (areas.find(a.addressNumber) != &a) std::abort();  // each code once
    }

    ChannelTable channels;
    DiscoveredChannel item{"0013", kKindTerrestrial};
    // The table starts empty, so everything it holds must have been counted as added.
    int added = parseChannelGridPage(page, item, 0, channels);
    if (added != channels.count()) std::abort();
    // A second parse of the same page with the same item must add nothing.
    if (parseChannelGridPage(page, item, 1, channels) != 0) std::abort();  // all known now
    for (int i = 0; i < channels.count(); ++i)
        for (int j = i + 1; j < channels.count(); ++j)
            if (channels.item(i).guideCode == channels.item(j).guideCode) std::abort();

    for (int kind : {kKindCsAnalog, kKindCsDigital}) {
        ChannelTable cs;
        SjisString genre;
        if (kind == kKindCsAnalog)
            parseCsAnalogChannelPage(page, genre, cs);
        else
            parseCsDigitalChannelPage(page, genre, cs);
        for (int i = 0; i < cs.count(); ++i) {
            // Each CS entry must carry the kind of the page that produced it and a source number
            // other than -1, and no two entries may share a source number.
            if (cs.item(i).mode != kind || cs.item(i).sourceNumber == -1) std::abort();
            for (int j = i + 1; j < cs.count(); ++j)
                if (cs.item(i).sourceNumber == cs.item(j).sourceNumber) std::abort();
        }
    }
    return 0;
}
