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
    ParseAreaPage(page, areas);
    for (int i = 0; i < areas.Count(); ++i) {
        const TGetAddressItem& a = areas.Item(i);
        if (a.AdrNo.empty() || a.AdrNo.size() > 7 || a.AdrNo[0] != '0') std::abort();
        if (areas.Find(a.AdrNo) != &a) std::abort();  // each code once
    }

    TConfigChannelItems channels;
    TGetChannelReadItem item{"0013", kKindTerrestrial};
    int added = ParseChannelGridPage(page, item, 0, channels);
    if (added != channels.Count()) std::abort();
    if (ParseChannelGridPage(page, item, 1, channels) != 0) std::abort();  // all known now
    for (int i = 0; i < channels.Count(); ++i)
        for (int j = i + 1; j < channels.Count(); ++j)
            if (channels.Item(i).ChannelTv == channels.Item(j).ChannelTv) std::abort();

    for (int kind : {kKindCsAnalog, kKindCsDigital}) {
        TConfigChannelItems cs;
        SjisString genre;
        if (kind == kKindCsAnalog)
            ParseCsAnalogChannelPage(page, genre, cs);
        else
            ParseCsDigitalChannelPage(page, genre, cs);
        for (int i = 0; i < cs.Count(); ++i) {
            if (cs.Item(i).Mode != kind || cs.Item(i).ChannelEx == -1) std::abort();
            for (int j = i + 1; j < cs.Count(); ++j)
                if (cs.Item(i).ChannelEx == cs.Item(j).ChannelEx) std::abort();
        }
    }
    return 0;
}
