// tavimora-cli guide fetch | areas | channels, run as processes against tavimora-sim guide.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "records/settings_file.h"
#include "driver_rig.h"
#include "process.h"

namespace {

// tavimora-sim guide on a free port, for the life of the object.
class SimProcess {
public:
    // Port 0 lets the system pick a free port, and the seed fixes the simulated guide, so the test
    // can build the same guide in-process with GuideSim and compare. Only the first line the
    // simulator prints is read.
    explicit SimProcess(int seed) {
        // "guide sites on http://127.0.0.1:PORT (...)"
        const std::string line = process_.startAndReadLine(
            builtProgram("tavimora-sim"), {"guide", "--port", "0", "--seed", std::to_string(seed)});
        size_t at = line.find("http://");
        if (at != std::string::npos) base_ = line.substr(at, line.find(' ', at) - at);
    }

    const std::string& baseUrl() const { return base_; }

private:
    ChildProcess process_;
    std::string base_;
};

// Today's guide day at the machine's clock.
DateTime guideToday(const DateTime& now) {
    // The guide day runs from 04:00 to 04:00, so an hour before 04:00 still belongs to the day
    // before. For example, 2006-12-25 03:30 gives 2006-12-24, and 04:00 on the same date gives
    // 2006-12-25. datePart then drops the time.
    return (now.hour < 4 ? now.addDays(-1) : now).datePart();
}

// A data folder whose config.ini reads `channels` from the sites at `base`.
void writeConfig(const TempDir& dir, const std::string& base,
                 const std::function<void(ChannelTable&)>& channels) {
    // The settings are built through the same Configuration the program uses. The caller's lambda
    // fills the channel table, and writeSections puts it into the store.
    SettingsFile save(dir.path());
    RecorderModels models;
    GenreMap genres;
    Configuration config(save, models, genres);
    channels(config.channels);
    config.writeSections(config);
    // This points the three guide sites at paths under the simulator's base URL: /tv, /sp and
    // /sp110. The fetch then talks only to the simulator.
    save.store().setSection(
        "TvSite", std::vector<SjisString>{"TvGuide=" + base + "/tv", "CsAnalog=" + base + "/sp",
                                          "CsDigital=" + base + "/sp110"});
    save.save();
}

// "yyyy/mm/dd hh:mm-hh:mm", channel name, title: the first three columns of guide show.
std::string showKey(const DateTime& start, const DateTime& stop, const SjisString& channel,
                    const SjisString& title) {
    // The stop shows only hours and minutes, as the CLI's first column does, so a programme past
    // midnight shows no second date. For example, 2099-01-02 19:00 to 19:30 gives "2099/01/02
    // 19:00-19:30\t", followed by the UTF-8 channel name and title.
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d-%02d:%02d\t", start.year,
                  start.month, start.day, start.hour, start.minute, stop.hour, stop.minute);
    // Channel and title are held in Shift JIS, while the CLI prints UTF-8, so both are converted
    // before the key is compared with its output lines.
    return text + sjisToUtf8(channel) + "\t" + sjisToUtf8(title);
}

// m counts minutes from the day-number origin, so for m ≥ 0 the quotient is the day and the
// remainder is the time of day. For example, m = 1440·d + 1290 gives day d at 21:30.
DateTime fromMinute(long long m) {
    DateTime v = DateTime::fromDayNumber(m / 1440);
    v.hour = static_cast<int>(m % 1440 / 60);
    v.minute = static_cast<int>(m % 60);
    return v;
}

// Each expected programme (channel index, start minute, stop minute, title) becomes the same text
// showKey builds. A multiset keeps duplicates, so a programme expected twice is counted twice.
std::multiset<std::string> showKeys(const std::multiset<ProgrammeKey>& programmes,
                                    const ChannelTable& channels) {
    std::multiset<std::string> out;
    for (const auto& [channel, start, stop, title] : programmes)
        out.insert(
            showKey(fromMinute(start), fromMinute(stop), channels.item(channel).name, title));
    return out;
}

TEST(CliGuideFetch, AThreeDayFetchFillsTheGuideThatShowListsCompletely) {
    const int seed = 11;
    SimProcess simProcess(seed);
    ASSERT_FALSE(simProcess.baseUrl().empty());
    // Not across the change of the guide day at 04:00.
    const DateTime early = SystemClock().now();
    if (early.hour == 3 && early.minute >= 58)
        std::this_thread::sleep_for(
            std::chrono::seconds((60 - early.minute) * 60 - early.second + 2));
    const DateTime before = SystemClock().now();

    GuideSimOptions options;
    options.seed = seed;
    // The simulator serves eight days while the fetch asks for three, so the fetch has more days
    // offered than it may take.
    options.days = 8;
    // Today is worked out from the same clock reading the CLI will see, so the simulator and the
    // fetch agree on day one.
    options.today = guideToday(before);
    const GuideSim truth(options);
    // One grid page per slot (the grid is parsed ten cells per 100 ms tick) and both
    // CS lists.
    ChannelTable channels;
    // The area code "0023" is passed to the guide site, and the grid channels come from that area.
    truth.addTvGuideChannels(channels, "0023");
    truth.addCsAnalogChannels(channels);
    truth.addCsDigitalChannels(channels);

    TempDir dir;
    writeConfig(dir, simProcess.baseUrl(),
                [&](ChannelTable& table) { table.assignFrom(channels); });
    // The fetch runs as a real process over the configuration just written, and its stdout carries
    // the site progress messages checked below.
    ProcessOutcome fetched =
        runCli(dir, {"guide", "fetch", "--data-dir", dir.path().string(), "--days", "3"});
    ASSERT_EQ(fetched.status, 0) << fetched.err;
    EXPECT_NE(fetched.out.find("ON TV JAPANから"), std::string::npos);
    EXPECT_NE(fetched.out.find("スカパー! 110のデータを受信"), std::string::npos);
    EXPECT_TRUE(fileExistsNoCase(dir.path(), "tvguide.txt"));
    SectionedText settings;
    settings.loadFromFile((dir / "config.ini").string());
    ASSERT_NE(settings.section("TvRead"), nullptr);
    // The fetch must leave a TvRead section of four lines. The interrupted-fetch test reads its
    // second line as the TV guide reader's state.
    EXPECT_EQ(settings.section("TvRead")->count(), 4);

    ProcessOutcome shown = runCli(dir, {"guide", "show", "--data-dir", dir.path().string()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const DateTime after = SystemClock().now();

    std::multiset<std::string> listed;
    std::istringstream lines(shown.out);
    // The part after the last tab is dropped from each line, leaving the date, channel and title
    // columns that showKey builds.
    for (std::string line; std::getline(lines, line);)
        listed.insert(line.substr(0, line.rfind('\t')));
    // Everything listed is a programme of the three days, once; every one that had not
    // ended when the listing was made is there.
    std::multiset<std::string> possible =
        showKeys(expectedProgrammes(truth, channels, options.today, 3, before), channels);
    std::multiset<std::string> required =
        showKeys(expectedProgrammes(truth, channels, options.today, 3, after), channels);
    // Without this, a simulator that served almost nothing would let every check below pass.
    ASSERT_GT(required.size(), 400u);
    // Each key must appear exactly once in `possible` too, so a line is rejected both when it was
    // never served and when its key is not unique in the served guide.
    for (const std::string& l : listed) {
        EXPECT_EQ(listed.count(l), 1u) << l;
        EXPECT_EQ(possible.count(l), 1u) << l;
    }
    for (const std::string& r : required) EXPECT_EQ(listed.count(r), 1u) << r;

    // A second fetch finds every reader at its end and asks for nothing more.
    ProcessOutcome again =
        runCli(dir, {"guide", "fetch", "--data-dir", dir.path().string(), "--days", "3"});
    // The status is checked first, so that a missing progress message cannot come from a failed
    // run.
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.find("を呼び出し"), std::string::npos) << again.out;

    // Without the cache file the stored positions lead nowhere: the days are read again
    // from today.
    std::filesystem::remove(findFileNoCase(dir.path(), "tvguide.txt"));
    ProcessOutcome lost =
        runCli(dir, {"guide", "fetch", "--data-dir", dir.path().string(), "--days", "3"});
    ASSERT_EQ(lost.status, 0) << lost.err;
    ProcessOutcome reshown = runCli(dir, {"guide", "show", "--data-dir", dir.path().string()});
    ASSERT_EQ(reshown.status, 0) << reshown.err;
    std::multiset<std::string> relisted;
    std::istringstream relines(reshown.out);
    for (std::string line; std::getline(relines, line);)
        relisted.insert(line.substr(0, line.rfind('\t')));
    // The check uses the clock at this point, because programmes that ended during the two extra
    // runs are no longer required.
    const std::multiset<std::string> stillRequired = showKeys(
        expectedProgrammes(truth, channels, options.today, 3, SystemClock().now()), channels);
    for (const std::string& r : stillRequired) EXPECT_EQ(relisted.count(r), 1u) << r;
}

TEST(CliGuideFetch, FailuresEndWithStatusOneAndWholeFiles) {
    TempDir dir;
    // A folder with no config.ini at all must fail with status 1, not status 2, which the argument
    // checks below use.
    ProcessOutcome none = runCli(dir, {"guide", "fetch", "--data-dir", dir.path().string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no configuration"), std::string::npos) << none.err;
    {
        // What a cancelled first start leaves: the window layout and nothing else.
        SettingsFile layoutOnly(dir.path());
        layoutOnly.store().setSection("Desktop", std::vector<SjisString>{"Left=10"});
        layoutOnly.save();
    }
    ProcessOutcome layout = runCli(dir, {"guide", "fetch", "--data-dir", dir.path().string()});
    EXPECT_EQ(layout.status, 1);
    EXPECT_NE(layout.err.find("no configuration"), std::string::npos) << layout.err;
    // A refused start must not create a cache file.
    EXPECT_FALSE(fileExistsNoCase(dir.path(), "tvguide.txt"));

    // Sites that never answer: the fetch gives up, keeping readable files behind.
    GuideSim sim;
    sim.start();
    const std::string dead = sim.baseUrl();
    ChannelTable channels;
    sim.addTvGuideChannels(channels, "0023");
    sim.stop();
    writeConfig(dir, dead, [&](ChannelTable& table) { table.assignFrom(channels); });
    // A short stall timeout keeps the give-up quick. One day keeps the number of tries small.
    ProcessOutcome lost = runCli(dir, {"guide", "fetch", "--data-dir", dir.path().string(),
                                       "--days", "1", "--stall-timeout", "1"});
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("no guide page could be read"), std::string::npos) << lost.err;
    EXPECT_NE(lost.out.find("ON TV JAPANのデータ受信に失敗"), std::string::npos);
    // The cache file is still written in full, holding only the line "5" and no programmes.
    EXPECT_EQ(readFileLines(dir / "tvguide.txt"), std::vector<SjisString>{"5"});
    SectionedText settings;
    settings.loadFromFile((dir / "config.ini").string());
    // Channel and TvRead are still written after the failure, and no file ending in .tmp is left
    // in the folder, so no write was left half done.
    EXPECT_NE(settings.section("Channel"), nullptr);
    EXPECT_NE(settings.section("TvRead"), nullptr);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();

    // Without --data-dir and with zero days, the arguments alone are refused, with status 2.
    ProcessOutcome bad = runCli(dir, {"guide", "fetch", "--days", "0"});
    EXPECT_EQ(bad.status, 2);
}

TEST(CliGuideFetch, AnInterruptedFetchKeepsWhatItHasRead) {
    GuideSim sim;
    sim.start();
    ChannelTable channels;
    sim.addTvGuideChannels(channels, "0023");
    sim.addCsAnalogChannels(channels);
    TempDir dir;
    writeConfig(dir, sim.baseUrl(), [&](ChannelTable& table) { table.assignFrom(channels); });

    // The CLI runs in the background with the data folder as its working directory, so the test
    // can stop it partway through.
    ChildProcess fetch;
    ASSERT_TRUE(fetch.start(builtProgram("tavimora-cli"),
                            {"guide", "fetch", "--data-dir", dir.path().string(), "--days", "7"},
                            dir.path()));
    // Stop it once a few grid pages are in.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<HttpRequest> requests = sim.server()->requests();
        if (std::count_if(requests.begin(), requests.end(), [](const HttpRequest& r) {
                return r.path.ends_with("gridNormal.php");
            }) >= 3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The CLI must handle SIGINT itself and exit normally with status 130, not be killed by the
    // signal.
    const int wstatus = fetch.terminate(SIGINT);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 130);
    // The stop message is looked for in the file named "stderr" in the data folder.
    EXPECT_NE(readFileBytes(dir / "stderr").find("stopped after"), std::string::npos);

    // What was read is kept, and the positions go on from there.
    std::vector<SjisString> cached = readFileLines(dir / "tvguide.txt");
    // More than 20 cached lines shows that the grid pages already read were written out before the
    // exit.
    EXPECT_GT(cached.size(), 20u);
    SectionedText settings;
    settings.loadFromFile((dir / "config.ini").string());
    const KeyedRecord* read = settings.section("TvRead");
    ASSERT_NE(read, nullptr);
    KeyedRecord tv;
    tv.splitFields((*read)[1]);
    const DateTime today = guideToday(SystemClock().now());
    // A stored position later than 04:00 today means the reader moved past its starting point, so
    // a later fetch goes on from there.
    EXPECT_GT(tv.readDateTime("GetDateTimeTvGuide", {}),
              (DateTime{today.year, today.month, today.day, 4, 0, 0}));
}

TEST(CliGuideFetch, AreasAndChannelsAreDiscoveredAndSaved) {
    SimProcess simProcess(3);
    ASSERT_FALSE(simProcess.baseUrl().empty());
    TempDir dir;
    // No channels are given, because the channels command has to find them itself.
    writeConfig(dir, simProcess.baseUrl(), [](ChannelTable&) {});

    ProcessOutcome areas = runCli(dir, {"guide", "areas", "--data-dir", dir.path().string()});
    ASSERT_EQ(areas.status, 0) << areas.err;
    // The areas must come in the order the site serves them, one code and name per line.
    EXPECT_EQ(areas.out, "0013\t東京\n0027\t大阪\n0023\t愛知\n");

    // The channels run covers all four kinds for area "0013". --save writes what it finds into
    // config.ini.
    ProcessOutcome found = runCli(dir, {"guide", "channels", "--data-dir", dir.path().string(),
                                        "--area", "0013", "--kinds", "tv,bs,csa,csd", "--save"});
    ASSERT_EQ(found.status, 0) << found.err;
    // Tokyo's eleven, five BS digital, six CS analogue and five CS digital, each once,
    // in kind order; the CS channels found on both the grid and their own list.
    EXPECT_NE(found.out.find("0\ttv\t1\t1\t0013-0\t地上波・BS・CS\tＮＨＫ総合・東京\n"),
              std::string::npos)
        << found.out;
    EXPECT_NE(found.out.find("\tcsa\t300\t1300\t1000-0\t映画\tシネマ・ワン\n"), std::string::npos)
        << found.out;
    EXPECT_NE(found.out.find("config.ini: 27 channels"), std::string::npos) << found.out;

    SettingsFile save(dir.path());
    RecorderModels models;
    GenreMap genres;
    Configuration config(save, models, genres);
    config.load();
    // 27 = 11 + 5 + 6 + 5, as in the comment above, so a CS channel found on both the grid and its
    // own list must be one channel, not two.
    ASSERT_EQ(config.channels.count(), 27);
    EXPECT_EQ(config.addressCode, "0013");
    EXPECT_TRUE(config.useCsDigital);
    int visible = 0, bothCs = 0;
    for (int i = 0; i < config.channels.count(); ++i) {
        const Channel& c = config.channels.item(i);
        visible += c.visible;
        bothCs += c.useTvGuide && c.useCsAnalog;
    }
    EXPECT_EQ(visible, 27);
    // Six channels use both the TV guide and the CS analogue list, one for each CS analogue
    // channel.
    EXPECT_EQ(bothCs, 6);

    // Without --area the channels command is refused with status 2, and the message names the
    // missing option.
    ProcessOutcome unknown = runCli(dir, {"guide", "channels", "--kinds", "tv"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--area"), std::string::npos);
}

}  // namespace
