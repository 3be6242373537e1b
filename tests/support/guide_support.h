#pragma once
// Small builders shared by the guide tests.

#include <memory>
#include <string>

#include "records/programme.h"
#include "records/channel_table.h"

// A channel table whose entry i has kind kinds[i].
inline void MakeChannels(TConfigChannelItems& channels, std::initializer_list<int> kinds) {
    int i = 0;
    for (int kind : kinds) {
        TConfigChannelItem& c = channels.Add();
        c.Name = Utf8ToSjisStrict("局" + std::to_string(i++));
        c.Mode = kind;
        c.Visible = 1;
    }
}

inline TDataTvDateTime At(int y, int mo, int d, int h, int mi) {
    return TDataTvDateTime(y, mo, d, h, mi);
}

// A programme on `channel` starting at the given time and lasting `minutes`.
inline std::unique_ptr<TDataTvItem> Programme(int channel, TDataTvDateTime start, int minutes,
                                              const std::string& titleUtf8 = "番組") {
    auto p = std::make_unique<TDataTvItem>();
    p->Channel = channel;
    p->DateTimeStart.Assign(start);
    p->DateTimeStop.Assign(start);
    p->DateTimeStop.IncMinutes(minutes);
    p->Title = Utf8ToSjisStrict(titleUtf8);
    return p;
}
