// The discovery parsers on arbitrary pages: no crash, no endless walk, and every
// entry they add is one the setup screens can take.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view page(reinterpret_cast<const char*>(data), size);

    TGetAddressItems areas;
    parseAreaPage(page, areas);
    for (int i = 0; i < areas.count(); ++i) {
        const TGetAddressItem& a = areas.item(i);
        if (a.adrNo.empty() || a.adrNo.size() > 7 || a.adrNo[0] != '0') std::abort();
        if (areas.find(a.adrNo) != &a) std::abort();  // each code once
    }

    TConfigChannelItems channels;
    TGetChannelReadItem item{"0013", kKindTerrestrial};
    int added = parseChannelGridPage(page, item, 0, channels);
    if (added != channels.count()) std::abort();
    if (parseChannelGridPage(page, item, 1, channels) != 0) std::abort();  // all known now
    for (int i = 0; i < channels.count(); ++i)
        for (int j = i + 1; j < channels.count(); ++j)
            if (channels.item(i).channelTv == channels.item(j).channelTv) std::abort();

    for (int kind : {kKindCsAnalog, kKindCsDigital}) {
        TConfigChannelItems cs;
        SjisString genre;
        if (kind == kKindCsAnalog)
            parseCsAnalogChannelPage(page, genre, cs);
        else
            parseCsDigitalChannelPage(page, genre, cs);
        for (int i = 0; i < cs.count(); ++i) {
            if (cs.item(i).mode != kind || cs.item(i).channelEx == -1) std::abort();
            for (int j = i + 1; j < cs.count(); ++j)
                if (cs.item(i).channelEx == cs.item(j).channelEx) std::abort();
        }
    }
    return 0;
}
