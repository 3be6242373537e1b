// tavimora-sim demo-guide: writes a synthetic "tvguide.txt" of N programmes into a data
// folder, spread over the visible channels of its "config.ini" (run demo-config first),
// starting at the current hour so that loading keeps every programme.

#include "sim/demo_guide.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "base/field_date_time.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "records/channel_table.h"
#include "sim/sim.h"

namespace fs = std::filesystem;

// Each channel keeps its own next start in `next`, so programmes on one channel run back to back
// while programme i goes to channel i % channelCount. A channelCount below 1 is treated as 1, and
// a count of 0 or less yields an empty list. With 3 channels, programme 4 is channel 1's second.
std::vector<std::unique_ptr<Programme>> makeDemoProgrammes(int count, int channelCount,
                                                           const ProgrammeTime& from,
                                                           unsigned seed) {
    std::mt19937 rng(seed);
    const SjisString titles[] = {J("ニュース７"), J("連続ドラマ"), J("映画劇場"), J("天気予報"),
                                 J("アニメ")};
    const SjisString comment = J("出演者と見どころの紹介。今週は特集をお送りします。");
    const SjisString genres[] = {J("ドラマ"), J("映画"), J("ニュース"), J("アニメ")};
    std::vector<ProgrammeTime> next(static_cast<size_t>(std::max(1, channelCount)), from);
    std::vector<std::unique_ptr<Programme>> out;
    out.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const int ch = i % std::max(1, channelCount);
        auto p = std::make_unique<Programme>();
        p->channel = ch;
        p->dateTimeStart.assign(next[static_cast<size_t>(ch)]);
        p->dateTimeStop.assign(p->dateTimeStart);
        // Durations are 15 minutes plus 0 to 7 quarter hours, so 15 to 120 minutes. The draws for
        // each programme come in a fixed order (duration, title, genre, comment, status), so the
        // same seed always gives the same guide.
        p->dateTimeStop.incMinutes(15 + static_cast<int>(rng() % 8) * 15);
        next[static_cast<size_t>(ch)].assign(p->dateTimeStop);
        p->title = titles[rng() % 5] + std::to_string(i);
        p->genreText = genres[rng() % 4];
        p->comment = comment + (rng() % 10 == 0 ? J("映画の話題も。") : SjisString());
        // Sets one of the status indices 0 to 12.
        p->status.setValue(static_cast<int>(rng() % 13), true);
        // Series of 13 episodes (no rng draw: the sequence above stays as it was).
        p->episodeNumber = (i / std::max(1, channelCount)) % 13 + 1;
        out.push_back(std::move(p));
    }
    return out;
}

namespace {

// Needs exactly four arguments: the two options, in either order. A count with no leading digits
// reads as 0 under strtol. Counts outside 0 to 1000000 print the usage and return 2.
int runDemoGuide(const std::vector<std::string>& args) {
    fs::path folder;
    long count = -1;
    bool ok = args.size() == 4;
    for (size_t i = 0; ok && i + 1 < args.size(); i += 2) {
        if (args[i] == "--data-dir")
            folder = args[i + 1];
        else if (args[i] == "--programmes")
            count = std::strtol(args[i + 1].c_str(), nullptr, 10);
        else
            ok = false;
    }
    if (!ok || folder.empty() || count < 0 || count > 1000000) {
        std::cerr << "usage: tavimora-sim demo-guide --data-dir DIR --programmes N\n";
        return 2;
    }
    try {
        SectionedText config;
        // Without a config.ini, the channel section is read from an empty SectionedText.
        if (fileExistsNoCase(folder, "config.ini"))
            config.loadFromFile(findFileNoCase(folder, "config.ini").string());
        ChannelTable channels;
        channels.readSection(config.section("Channel"));
        // Programmes go to the visible channels, which both views show.
        std::vector<int> visible;
        for (int i = 0; i < channels.count(); ++i)
            if (channels.item(i).visible) visible.push_back(i);
        // Lanes are the visible channels. When none is visible, every table index becomes a lane,
        // with at least one lane.
        const int lanes =
            visible.empty() ? std::max(1, channels.count()) : static_cast<int>(visible.size());

        // The guide starts at the current local hour, with minutes set to 0.
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        const ProgrammeTime from(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, 0);
        // The file's first line is "5", ahead of one record line per programme.
        std::vector<SjisString> lines{"5"};
        // Seed 1 makes the content repeat across runs; only the start hour and the lane count
        // change it.
        for (auto& p : makeDemoProgrammes(static_cast<int>(count), lanes, from, 1)) {
            // Lane indices are mapped back to the table indices of visible channels. With none
            // visible, the lane index is used as the channel as it is.
            if (!visible.empty()) p->channel = visible[static_cast<size_t>(p->channel)];
            lines.push_back(p->toRecordLine());
        }
        writeDataFile(folder, "tvguide.txt", lines);
        std::cout << "wrote " << (folder / "tvguide.txt").string() << ": " << count
                  << " programmes on " << lanes << " channels" << std::endl;
    } catch (const std::exception& e) {
        // Errors thrown while loading or writing give exit status 1.
        std::cerr << "tavimora-sim demo-guide: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Registers the command name, its usage text and its handler through SimRegistrar during static
// initialization.
const SimRegistrar registrar{
    {"demo-guide", "demo-guide --data-dir DIR --programmes N", &runDemoGuide}};

}  // namespace
