#pragma once
// Small builders shared by the guide tests.

#include <memory>
#include <string>

#include "records/channel_table.h"
#include "records/programme.h"

// A channel table whose entry i has kind kinds[i].
inline void makeChannels(ChannelTable& channels, std::initializer_list<int> kinds) {
    int i = 0;
    for (int kind : kinds) {
        Channel& c = channels.add();
        c.name = utf8ToSjisStrict("局" + std::to_string(i++));
        c.mode = kind;
        c.visible = 1;
    }
}

inline ProgrammeTime at(int y, int mo, int d, int h, int mi) {
    return ProgrammeTime(y, mo, d, h, mi);
}

// A programme on `channel` starting at the given time and lasting `minutes`.
inline std::unique_ptr<Programme> programme(int channel, ProgrammeTime start, int minutes,
                                            const std::string& titleUtf8 = "番組") {
    auto p = std::make_unique<Programme>();
    p->channel = channel;
    p->dateTimeStart.assign(start);
    p->dateTimeStop.assign(start);
    p->dateTimeStop.incMinutes(minutes);
    p->title = utf8ToSjisStrict(titleUtf8);
    return p;
}
