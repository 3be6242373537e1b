// tavimora-cli reserve, run as a process against emulated recorders of both families in
// this process: the programme found in the guide cache, the linked preset and channel,
// overlaps, a dry run, and the failures that end with status 1.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "fakes.h"
#include "process.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "records/settings_file.h"
#include "sim/recorder_sim.h"
#include "text_support.h"

namespace {

// Tomorrow at `hour`:00, as the programme's start (the CLI drops programmes that ended).
FieldDateTime tomorrow(int hour) {
    // Minutes and seconds of now are dropped: the fields are today's date at hour:00, and one day
    // is then added.
    const DateTime now = SystemClock().now();
    FieldDateTime t(now.year, now.month, now.day, hour, 0);
    t.incDays(1);
    return t;
}

// Formats a time as the CLI's --start value "YYYY/MM/DD HH:MM", zero-padded so month 3 and hour 9
// appear as 03 and 09.
std::string startOption(const FieldDateTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buffer;
}

// dir is declared first, so it exists before and is destroyed after the other members; start is
// set by its initializer before the constructor body reads it.
struct Rig {
    TempDir dir;
    std::unique_ptr<RecorderSim> sim;
    // 21:00 tomorrow is the hour of the "ドラマ" line written below, so reserve("ＴＢＳ", start) finds
    // that programme in the cache.
    FieldDateTime start = tomorrow(21);

    // A recorder of `family` holding a seeded reservation at `seedHour`:15 on the
    // programme's day; config.ini with channels "ＴＢＳ" (assigned) and "ＮＨＫ" (not), a
    // preset linked to drama; tvguide.txt with "ドラマ" #5 on ＴＢＳ at 21:00-21:54 and
    // "ニュース" on ＮＨＫ.
    Rig(RecorderFamily family, int seedHour, size_t capacity = 0) {
        RecorderModels models;
        models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
        // The Frame family runs as model "RD-XS40" and any other family as "RD-XD91"; the recorder
        // entry below stores the same model index, so the CLI and the simulator agree on the
        // model.
        const char* modelName = family == RecorderFamily::Frame ? "RD-XS40" : "RD-XD91";
        RecorderSimConfig simConfig;
        simConfig.model = models.item(models.indexOfName(modelName));
        simConfig.family = family;
        // Zero is the default here; recorderFull passes 1 and expects the recorder, which already
        // holds the seeded reservation, to refuse the new one.
        simConfig.capacity = capacity;
        RecorderState state = defaultRecorderState();
        // Used only for formDateText, which gives the programme's day in the text form the seed's
        // date takes.
        Reservation day;
        day.dateTimeStart.setFields(start.year, start.month, start.day, 0, 0);
        // With seedHour 8 the seed runs 08:15-09:00, clear of 21:00-21:54; with 21 it runs
        // 21:15-22:00 and overlaps the programme, which the overlap test relies on.
        addSeededReservation(family, state,
                             RecorderSeed{.title = s("映画"),
                                          .channel = "1",
                                          .date = day.formDateText(),
                                          .startHour = seedHour,
                                          .startMinute = 15,
                                          .endHour = seedHour + 1,
                                          .endMinute = 0});
        // The seed goes into the initial state before the simulator is built, so every test starts
        // with one held reservation, the count the failure and dry-run tests check.
        simConfig.initial = std::make_unique<RecorderState>(std::move(state));
        sim = std::make_unique<RecorderSim>(std::move(simConfig));

        SettingsFile save(dir.path());
        GenreMap genres;
        Configuration config(save, models, genres);
        config.load();
        // Added in this order, ＴＢＳ and ＮＨＫ are channels 0 and 1, the numbers the programme lines
        // below use.
        for (const char* name : {"ＴＢＳ", "ＮＨＫ"}) {
            Channel& channel = config.channels.add();
            channel.name = s(name);
            channel.visible = 1;
        }
        Recorder& recorder = config.recorders.add();
        recorder.name = "RD1";
        recorder.host = sim->host();
        recorder.port = sim->port();
        recorder.modelIndex = models.indexOfName(modelName);
        // Only ＴＢＳ gets a channel line on the recorder, so reserving ＮＨＫ fails with "has no
        // channel for ＮＨＫ".
        ChannelLine& line = recorder.channels.add();
        line.name = s("ＴＢＳ");
        line.line = 6;
        line.lineXd = 10;  // the script pages' terrestrial analogue "6"
        // The guide genre "ドラマ" maps to recorder genre 2, and the preset below links to genre 2;
        // this is how the ドラマ programme picks the preset ドラマ用.
        GenreMapping& drama = config.genres.add();
        drama.guideGenreText = s("ドラマ");
        drama.recorderGenre = 2;
        Reservation& preset = config.presets->add();
        preset.name = s("ドラマ用");
        preset.linkEnabled = true;
        preset.linkGenre = 2;
        // The dry run prints this rate as "MN2.0" and the frame case expects vrate "2000"; the
        // audio value below is expected back as amode "3".
        preset.rate = 8;  // "MN2.0"
        preset.audio = 2;
        // Writes the sections into the settings file and saves it in the data folder, where the
        // CLI process reads it.
        config.writeSections(config);
        save.save();

        std::vector<SjisString> guide{"5"};
        // Each programme runs from hour:00 to hour:54 on the programme's day with the genre text
        // "ドラマ", and is stored as one record line.
        auto programme = [&](const char* title, int channel, int hour, int episode) {
            Programme p;
            p.title = s(title);
            p.genreText = s("ドラマ");
            p.channel = channel;
            p.episodeNumber = episode;
            p.dateTimeStart.setFields(start.year, start.month, start.day, hour, 0);
            p.dateTimeStop.setFields(start.year, start.month, start.day, hour, 54);
            guide.push_back(p.toRecordLine());
        };
        // Episode 5 of "ドラマ" on ＴＢＳ at 21:00 is the programme reserved; on the recorder its title
        // becomes "ドラマ #5".
        programme("ドラマ", 0, 21, 5);
        // "ニュース" runs 19:00-19:54 on ＮＨＫ; the failure cases reach it with a -120 minute offset
        // from 21:00.
        programme("ニュース", 1, 19, 0);
        writeFileLines(dir / "tvguide.txt", guide);
    }

    // Runs the CLI on the rig's data folder; extra options such as "--dry-run" or "--recorder 1"
    // go after the fixed ones.
    ProcessOutcome reserve(const std::string& channel, const FieldDateTime& at,
                           std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"reserve",          "--channel",     channel,
                                      "--start",          startOption(at), "--data-dir",
                                      dir.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(dir, args);
    }

    // Copies the simulator's reservations into held_, so the returned pointer stays valid until
    // the next call; returns null when no title matches.
    const RecorderReservation* held(const char* title) {
        held_ = sim->reservations();
        for (const RecorderReservation& r : held_)
            if (r.field("title_name") == s(title)) return &r;
        return nullptr;
    }

private:
    std::vector<RecorderReservation> held_;
};

struct FamilyCase {
    const char* name;
    RecorderFamily family;
    // Key and value pairs compared against the reservation the simulator holds after the reserve.
    std::vector<std::pair<std::string, std::string>> fields;  // posted channel fields
};

class ReserveCliTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(ReserveCliTest, ReservesWithTheLinkedPresetAndConfirms) {
    const FamilyCase& c = GetParam();
    // A seed at 08:15 keeps the new entry free of overlaps, so no warning is expected.
    Rig rig(c.family, 8);
    const ProcessOutcome out = rig.reserve("ＴＢＳ", rig.start);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find("reserved on recorder 0 (RD1"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("21:00-21:54"), std::string::npos) << out.out;
    EXPECT_EQ(out.err.find("warning"), std::string::npos) << out.err;
    ASSERT_EQ(rig.sim->reservations().size(), 2u);
    const RecorderReservation* r = rig.held("ドラマ #5");
    ASSERT_TRUE(r);
    for (const auto& [key, value] : c.fields) EXPECT_EQ(r->field(key), value) << key;
    EXPECT_EQ(r->field("start_hour"), "21");
    EXPECT_EQ(r->field("end_minute"), "54");
    EXPECT_EQ(r->field("amode"), "3");  // the linked preset's "L-PCM"
}

// The parameter names become the test suffixes "frame" and "script".
INSTANTIATE_TEST_SUITE_P(
    Families, ReserveCliTest,
    ::testing::Values(
        FamilyCase{"frame", RecorderFamily::Frame, {{"channel", "6"}, {"vrate", "2000"}}},
        FamilyCase{"script",
                   RecorderFamily::Script,
                   {{"broadcast", "1"}, {"channel_list", "3"}, {"channel_no", "6"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The seed at 21:15-22:00 and the programme at 21:00-21:54 share 39 minutes; the CLI warns on
// stderr and still adds the entry, with status 0.
TEST(ReserveCli, OverlapsAreWarnedAndTheEntryGoesOn) {
    Rig rig(RecorderFamily::Frame, 21);  // "映画" 21:15-22:00 on the same encoder
    const ProcessOutcome out = rig.reserve("ＴＢＳ", rig.start);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.err.find("warning: overlaps "), std::string::npos) << out.err;
    EXPECT_NE(out.err.find("21:15-22:00 R1 映画"), std::string::npos) << out.err;
    EXPECT_TRUE(rig.held("ドラマ #5"));
}

// Channel, rate and preset are printed from the local configuration alone: the simulator sees no
// request and holds only the seed.
TEST(ReserveCli, DryRunPrintsAndContactsNoRecorder) {
    Rig rig(RecorderFamily::Frame, 8);
    const ProcessOutcome out = rig.reserve("ＴＢＳ", rig.start, {"--dry-run"});
    ASSERT_EQ(out.status, 0) << out.err;
    for (const char* line : {"title:    ドラマ #5\n", "channel:  6\n", "time:     21:00-21:54\n",
                             "rate:     MN2.0\n", "preset:   ドラマ用\n"})
        EXPECT_NE(out.out.find(line), std::string::npos) << line << out.out;
    EXPECT_EQ(rig.sim->requestCount(), 0u);
    EXPECT_EQ(rig.sim->reservations().size(), 1u);
}

// A define.ini of the data folder without the recorder's model names it, instead of
// failing on an index.
TEST(ReserveCli, ARecorderWhoseModelIsNotDefinedIsNamed) {
    Rig rig(RecorderFamily::Frame, 8);
    // An empty define.ini in the data folder defines no model at all, so the recorder's model is
    // not found.
    writeFileLines(rig.dir / "define.ini", {});
    // Both with and without --dry-run, the CLI must stop with status 1 and name the recorder.
    for (std::vector<std::string> extra : {std::vector<std::string>{"--dry-run"}, {}}) {
        const ProcessOutcome out = rig.reserve("ＴＢＳ", rig.start, extra);
        EXPECT_EQ(out.status, 1) << out.out;
        EXPECT_NE(out.err.find("recorder 0 (RD1) has a model define.ini does not define"),
                  std::string::npos)
            << out.err;
    }
    EXPECT_EQ(rig.sim->requestCount(), 0u);
    EXPECT_EQ(rig.sim->reservations().size(), 1u);
}

struct FailureCase {
    const char* name;
    RecorderFamily family;
    const char* channel;
    // Minutes added to the 21:00 start, or taken from it when negative: 1 gives 21:01, where no
    // programme starts; -120 gives 19:00, the ニュース slot.
    int minuteOffset;
    size_t capacity;
    std::vector<std::string> extra;
    const char* message;
    // Whether the CLI may talk to the recorder before failing; when false, the simulator must have
    // seen no request.
    bool contacted;
};

class ReserveCliFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReserveCliFailure, EndsWithStatusOne) {
    const FailureCase& c = GetParam();
    Rig rig(c.family, 8, c.capacity);
    FieldDateTime at = rig.start;
    if (c.minuteOffset > 0) at.incMinutes(c.minuteOffset);
    if (c.minuteOffset < 0) at.decMinutes(-c.minuteOffset);
    const ProcessOutcome out = rig.reserve(c.channel, at, c.extra);
    EXPECT_EQ(out.status, 1) << out.out;
    EXPECT_NE(out.err.find(c.message), std::string::npos) << out.err;
    // Whatever the failure, the simulator still holds only the seeded reservation.
    EXPECT_EQ(rig.sim->reservations().size(), 1u);
    if (!c.contacted) {
        EXPECT_EQ(rig.sim->requestCount(), 0u);
    }
}

// noSuchRecorder asks for recorder 1 when only recorder 0 exists; the script-family noChannelLine
// case may contact the recorder, unlike the frame one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReserveCliFailure,
    ::testing::Values(
        FailureCase{
            "notInCache", RecorderFamily::Frame, "ＴＢＳ", 1, 0, {}, "in the guide cache", false},
        FailureCase{
            "unknownChannel", RecorderFamily::Frame, "テレ東", 0, 0, {}, "no channel named", false},
        FailureCase{"noChannelLine",
                    RecorderFamily::Frame,
                    "ＮＨＫ",
                    -120,
                    0,
                    {},
                    "has no channel for ＮＨＫ",
                    false},
        FailureCase{"noChannelLineScript",
                    RecorderFamily::Script,
                    "ＮＨＫ",
                    -120,
                    0,
                    {},
                    "has no channel for ＮＨＫ",
                    true},
        FailureCase{"noSuchRecorder",
                    RecorderFamily::Frame,
                    "ＴＢＳ",
                    0,
                    0,
                    {"--recorder", "1"},
                    "no recorder 1",
                    false},
        FailureCase{"recorderFull",
                    RecorderFamily::Frame,
                    "ＴＢＳ",
                    0,
                    1,
                    {},
                    "did not take the reservation",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// Usage errors end with status 2, a missing configuration with status 1, and --help with status 0.
TEST(ReserveCli, UsageAndBadOptions) {
    TempDir dir;
    ProcessOutcome out = runCli(dir, {"reserve", "--help"});
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find("reserve --channel NAME --start"), std::string::npos) << out.out;
    // Month 13 makes the --start value invalid.
    out = runCli(dir, {"reserve", "--channel", "x", "--start", "2026/13/01 10:00"});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("--start needs"), std::string::npos) << out.err;
    out = runCli(dir, {"reserve", "--start", "2026/12/01 10:00"});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("--channel NAME is required"), std::string::npos) << out.err;

    // No configuration: none at all, or only the layout a cancelled first start leaves.
    const std::vector<std::string> args{"reserve",          "--channel",        "x",
                                        "--start",          "2026/12/01 10:00", "--data-dir",
                                        dir.path().string()};
    out = runCli(dir, args);
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("no configuration"), std::string::npos) << out.err;
    {
        // Only a Desktop section is saved, and this still counts as no configuration.
        SettingsFile layoutOnly(dir.path());
        layoutOnly.store().setSection("Desktop", std::vector<SjisString>{"Left=10"});
        layoutOnly.save();
    }
    out = runCli(dir, args);
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("no configuration"), std::string::npos) << out.err;
}

}  // namespace
