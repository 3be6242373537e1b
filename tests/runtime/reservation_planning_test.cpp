// Making a reservation from a programme: the linked preset, the recorder's channel
// value, when the user is asked, and the other airings of a programme.

#include "runtime/reservation_planning.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "records/settings_file.h"
#include "text_support.h"

namespace {

// Two channels, a frame-page and a script-page recorder, genres "ドラマ" and "映画".
class PlanningTest : public ::testing::Test {
protected:
    // RD1 uses the frame-page model and keeps plain channel numbers in line (ＴＢＳ 6, ＮＨＫ 1). RD2
    // uses the script-page model and keeps indexes into the recorder's option list in lineXd (ＴＢＳ
    // 7, ＮＨＫ 1). テレ東, channel 2, has no line on either recorder, and the "NoLine" plan cases rely
    // on that.
    PlanningTest() {
        RecorderModel& frame = models_.add();
        frame.name = "RD-XS40";
        frame.netNaviVersion = 1;
        frame.encoderMax = 1;
        RecorderModel& script = models_.add();
        script.name = "RD-XD91";
        script.netNaviVersion = 3;
        script.encoderMax = 2;
        config_ = std::make_unique<Configuration>(save_, models_, genreDefaults_);
        Configuration& c = *config_;
        // The genres the Configuration starts with are cleared, so only the two mappings below can
        // match a programme's genre text.
        c.genres.clear();
        // "ドラマ" maps to recorder genre 2 and "映画" to 0. The presets' linkGenre values in the tests
        // refer to these numbers.
        addGenre("ドラマ", 2);
        addGenre("映画", 0);
        // The order sets the channel indexes that programmes and airing keys use: ＴＢＳ is 0, ＮＨＫ 1
        // and テレ東 2.
        for (const char* name : {"ＴＢＳ", "ＮＨＫ", "テレ東"}) {
            Channel& ch = c.channels.add();
            ch.name = s(name);
            ch.visible = 1;
        }
        Recorder& rd1 = c.recorders.add();
        rd1.name = "RD1";
        rd1.modelIndex = 0;
        addLine(rd1, "ＴＢＳ", 6, 0);
        addLine(rd1, "ＮＨＫ", 1, 0);
        Recorder& rd2 = c.recorders.add();
        rd2.name = "RD2";
        rd2.modelIndex = 1;
        addLine(rd2, "ＴＢＳ", 0, 7);
        addLine(rd2, "ＮＨＫ", 0, 1);
    }

    void addGenre(const char* text, int number) {
        GenreMapping& g = config_->genres.add();
        g.guideGenreText = s(text);
        g.recorderGenre = number;
    }
    static void addLine(Recorder& r, const char* name, int line, int lineXd) {
        ChannelLine& l = r.channels.add();
        l.name = s(name);
        l.line = line;
        l.lineXd = lineXd;
    }
    // Appends after the presets the Configuration already holds, so the first preset added here
    // gets index 1. Each listed mark is set in linkStatus.
    Reservation& addPreset(const char* name, bool linked, int genre, std::vector<int> marks,
                           int rate) {
        Reservation& p = config_->presets->add();
        p.name = s(name);
        p.linkEnabled = linked;
        p.linkGenre = genre;
        for (int m : marks) p.linkStatus.setValue(m, true);
        p.rate = static_cast<std::uint8_t>(rate);
        return p;
    }

    TempDir dir_;
    SettingsFile save_{dir_.path()};
    RecorderModels models_;
    GenreMap genreDefaults_;
    std::unique_ptr<Configuration> config_;
};

// The programme starts on the hour of the given December 2026 day, and its stop is start plus
// minutes, so hour 21 with 54 minutes runs 21:00-21:54. Episode 0 stands for an unnumbered
// programme in the airing cases.
void setProgramme(Programme& p, const char* title, int channel, int day, int hour, int minutes,
                  int episode = 0) {
    p.title = s(title);
    p.channel = channel;
    p.episodeNumber = episode;
    p.dateTimeStart.setFields(2026, 12, day, hour, 0);
    p.dateTimeStop.assign(p.dateTimeStart);
    p.dateTimeStop.incMinutes(minutes);
}

struct PresetCase {
    const char* name;
    const char* genreText;
    std::vector<int> programmeMarks;
    int expected;  // preset index; the presets are set up below
};

class LinkedPresetTest : public PlanningTest, public ::testing::WithParamInterface<PresetCase> {};

// The cases show how a preset is picked. The lowest matching index wins. A preset with no marks
// accepts any marks, and the bilingual preset takes a programme carrying at least one of its
// marks, but not stereo alone. The "off" preset (1) and the genre -1 preset (2) never match.
TEST_P(LinkedPresetTest, FindsTheFirstPresetThatFits) {
    const PresetCase& c = GetParam();
    // 0: the defaults (not linked); 1: drama, off; 2: unlinked genre -1; 3: drama with
    // bilingual; 4: drama, any marks; 5: film, any marks.
    addPreset("off", false, 2, {}, 1);
    addPreset("nogenre", true, -1, {}, 1);
    addPreset("bilingual", true, 2, {MarkBilingual, MarkDubbed}, 1);
    addPreset("drama", true, 2, {}, 1);
    addPreset("film", true, 0, {}, 1);
    Programme p;
    setProgramme(p, "x", 0, 14, 21, 60);
    p.genreText = s(c.genreText);
    // Marks are set on the programme's status so they can be compared with each preset's
    // linkStatus.
    for (int m : c.programmeMarks) p.status.setValue(m, true);
    EXPECT_EQ(findLinkedPreset(p, *config_), c.expected);
}

// "trailingBlank" shows that genre text is matched exactly: "ドラマ " maps to no genre, so no preset
// is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedPresetTest,
    ::testing::Values(PresetCase{"drama", "ドラマ", {}, 4},
                      PresetCase{"dramaBilingual", "ドラマ", {MarkBilingual}, 3},
                      PresetCase{"dramaDubbed", "ドラマ", {MarkDubbed, MarkStereo}, 3},
                      PresetCase{"dramaStereoOnly", "ドラマ", {MarkStereo}, 4},
                      PresetCase{"film", "映画", {MarkBilingual}, 5},
                      // An unmapped genre is -1, which must not meet a preset's -1.
                      PresetCase{"unmapped", "アニメ", {}, -1},
                      PresetCase{"trailingBlank", "ドラマ ", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanningTest, NoLinkedPresetWithoutPresets) {
    // The clear also removes the preset at index 0, so the lookup has nothing to scan.
    config_->presets->clear();
    Programme p;
    p.genreText = s("ドラマ");
    EXPECT_EQ(findLinkedPreset(p, *config_), -1);
}

// The recorder's option lists of a script-page model: four media, then channel lists
// tagged 1 (terrestrial analogue), 3 (terrestrial digital), 4 (BS digital).
void scriptLists(ReservationList& lists) {
    // Indexes 0-3 are media (tag 0), 4-7 are tag 1, 8-9 are tag 3 and 10-11 are tag 4.
    // scriptChannelValue below counts positions within these groups.
    const std::pair<const char*, int> entries[] = {
        {"1", 0}, {"2", 0}, {"3", 0},   {"4", 0},   {"1", 1},   {"3", 1},
        {"4", 1}, {"6", 1}, {"011", 3}, {"021", 3}, {"101", 4}, {"102", 4},
    };
    for (const auto& [value, tag] : entries) {
        lists.channelValues.push_back(value);
        lists.channelTexts.push_back(value);
        lists.channelTags.push_back(tag);
    }
}

TEST(ScriptChannel, ValueFromTheListIndex) {
    ReservationList lists;
    scriptLists(lists);
    // Each value reads "group,position within the group,index", with tag 1 as group 0, tag 3 as 1
    // and tag 4 as 2. For example, index 9 is the second tag-3 entry, which gives "1,1,9", and
    // index 7 is the fourth tag-1 entry, which gives "0,3,7".
    const std::pair<int, const char*> cases[] = {
        {4, "0,0,4"}, {7, "0,3,7"}, {8, "1,0,8"}, {9, "1,1,9"}, {11, "2,1,11"},
    };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(scriptChannelValue(lists, index).value_or("none"), expected) << index;
    // -1 and 12 lie outside the list, and 0 and 3 are media entries, so none of them yields a
    // value.
    for (int index : {-1, 0, 3, 12}) EXPECT_FALSE(scriptChannelValue(lists, index)) << index;
}

// One row of the table: recorder index, the programme's channel, whether the option lists are
// passed, the askPerReservation setting, and the expected channelValue, channelUnknown and
// askUser.
struct PlanCase {
    const char* name;
    int recorder;
    int channel;
    bool withLists;
    bool askEvery;
    const char* channelValue;
    bool unknown;
    bool ask;
};

class PlanTest : public PlanningTest, public ::testing::WithParamInterface<PlanCase> {};

// Per the cases, an unknown channel leaves channelValue empty and always asks the user. A known
// channel asks only when askPerReservation is set. A script-page recorder without option lists
// counts as unknown.
TEST_P(PlanTest, ChannelValueAndAsking) {
    const PlanCase& c = GetParam();
    config_->askPerReservation = c.askEvery ? 1 : 0;
    ReservationList lists;
    scriptLists(lists);
    Programme p;
    // Episode 12 is appended to the title as " #12". The 19:00 start with 30 minutes gives the
    // stop minute checked below.
    setProgramme(p, "ニュース", c.channel, 14, 19, 30, 12);
    const ReservationPlan plan =
        planReservation(p, *config_, c.recorder, c.withLists ? &lists : nullptr);
    ASSERT_TRUE(plan.reservation);
    EXPECT_EQ(plan.reservation->channelValue, c.channelValue);
    EXPECT_EQ(plan.channelUnknown, c.unknown);
    EXPECT_EQ(plan.askUser, c.ask);
    EXPECT_EQ(u(plan.reservation->title), "ニュース #12");
    EXPECT_EQ(plan.reservation->dateTimeStart.hour, 19);
    EXPECT_EQ(plan.reservation->dateTimeStop.minute, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    ::testing::Values(PlanCase{"frameKnown", 0, 0, false, false, "6", false, false},
                      PlanCase{"frameKnownAskEvery", 0, 1, false, true, "1", false, true},
                      PlanCase{"frameNoLine", 0, 2, false, false, "", true, true},
                      PlanCase{"scriptKnown", 1, 0, true, false, "0,3,7", false, false},
                      PlanCase{"scriptLineOnAMedium", 1, 1, true, false, "", true, true},
                      PlanCase{"scriptNoLists", 1, 0, false, false, "", true, true},
                      PlanCase{"scriptNoLine", 1, 2, true, false, "", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The linked drama preset lands at index 1 and its rate, audio and medium replace those of preset
// 0. When no preset is linked, presetIndex is -1 and the reservation takes preset 0's rate.
TEST_F(PlanningTest, LinkedPresetOptionsWinOverTheFirstPresets) {
    config_->presets->items(0).rate = 1;  // "LP2.0/2.2"
    Reservation& drama = addPreset("drama", true, 2, {}, 8);
    drama.audio = 2;
    drama.medium = 1;
    Programme p;
    setProgramme(p, "ドラマ", 0, 14, 21, 54);
    p.genreText = s("ドラマ");
    ReservationPlan plan = planReservation(p, *config_, 0, nullptr);
    EXPECT_EQ(plan.presetIndex, 1);
    EXPECT_EQ(plan.reservation->rate, 8);
    EXPECT_EQ(plan.reservation->audio, 2);
    EXPECT_EQ(plan.reservation->medium, 1);

    p.genreText = s("映画");  // no preset linked: the first preset's options
    plan = planReservation(p, *config_, 0, nullptr);
    EXPECT_EQ(plan.presetIndex, -1);
    EXPECT_EQ(plan.reservation->rate, 1);
}

// Other airings of "ドラマ" #5 on channel 0, 2026/12/14 21:00-21:54, seen at 12/13 12:00.
struct AiringCase {
    const char* name;
    const char* title;
    int channel;
    int day, hour, minutes;
    int episode;
    int blockerEncoder;  // an existing reservation 12/16 21:30-22:00 on this encoder
    bool expected;
};

class AiringTest : public PlanningTest, public ::testing::WithParamInterface<AiringCase> {};

// Cache item 0 is the airing itself and item 1 is the candidate, so a match can only be item 1.
TEST_P(AiringTest, OtherAiring) {
    const AiringCase& c = GetParam();
    ProgrammeList cache;
    auto add = [&cache](const char* title, int channel, int day, int hour, int minutes,
                        int episode) {
        auto p = std::make_unique<Programme>();
        setProgramme(*p, title, channel, day, hour, minutes, episode);
        cache.add(std::move(p));
    };
    add("ドラマ", 0, 14, 21, 54, 5);  // the airing itself
    add(c.title, c.channel, c.day, c.hour, c.minutes, c.episode);
    ReservationList list;
    // The blocker overlaps a candidate on day 16 at 21:00-21:54. It rules that candidate out only
    // when it shares the edited reservation's encoder 0.
    Reservation& blocker = list.add();
    blocker.encoder = c.blockerEncoder;
    blocker.dateTimeStart.setFields(2026, 12, 16, 21, 30);
    blocker.dateTimeStop.setFields(2026, 12, 16, 22, 0);
    Reservation edited;
    edited.encoder = 0;

    const AiringKey key = airingKeyOf(cache.item(0));
    // "Now" is 12/13 12:00. Candidates that start before it, or more than seven days after it, are
    // not offered.
    const auto found =
        findOtherAirings(cache, key, FieldDateTime(2026, 12, 13, 12, 0), edited, list, -1);
    if (c.expected) {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], &cache.item(1));
    } else {
        EXPECT_TRUE(found.empty());
    }
}

// On the same channel, a rerun counts when it has the same episode number or none, up to 12/20
// 11:00 but not 13:00. On another channel, only the same episode number counts. A different title
// or the next episode never counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, AiringTest,
    ::testing::Values(AiringCase{"sameChannelRerun", "ドラマ", 0, 17, 1, 54, 5, 1, true},
                      AiringCase{"sameChannelUnnumbered", "ドラマ", 0, 15, 15, 54, 0, 1, true},
                      AiringCase{"sameChannelSevenDays", "ドラマ", 0, 20, 11, 54, 0, 1, true},
                      AiringCase{"sameChannelPastSevenDays", "ドラマ", 0, 20, 13, 54, 0, 1, false},
                      AiringCase{"started", "ドラマ", 0, 13, 11, 54, 5, 1, false},
                      AiringCase{"nextEpisode", "ドラマ", 0, 21, 21, 54, 6, 1, false},
                      AiringCase{"elsewhereSameEpisode", "ドラマ", 2, 18, 10, 54, 5, 1, true},
                      AiringCase{"elsewhereUnnumbered", "ドラマ", 2, 18, 10, 54, 0, 1, false},
                      AiringCase{"elsewhereOtherEpisode", "ドラマ", 2, 18, 10, 54, 4, 1, false},
                      AiringCase{"otherTitle", "ドラマ２", 0, 15, 21, 54, 5, 1, false},
                      AiringCase{"blockedOnTheSameEncoder", "ドラマ", 0, 16, 21, 54, 5, 0, false},
                      AiringCase{"blockerOnAnotherEncoder", "ドラマ", 0, 16, 21, 54, 5, 1, true},
                      AiringCase{"endsWhereTheBlockerStarts", "ドラマ", 0, 16, 20, 30, 5, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A title ending in " #12" gives episode 12 and a key title without the suffix. The channel comes
// from channelValue "1" through RD1's lines, which is ＮＨＫ, index 1.
TEST_F(PlanningTest, AiringKeyOfAReservation) {
    Reservation r;
    r.title = s("ドラマ #12");
    r.channelValue = "1";
    r.dateTimeStart.setFields(2026, 12, 14, 21, 0);
    AiringKey key = airingKeyOf(r, config_->channels, &config_->recorders.item(0));
    EXPECT_EQ(u(key.title), "ドラマ");
    EXPECT_EQ(key.episodeNumber, 12);
    EXPECT_EQ(key.channel, 1);  // "ＮＨＫ" is on line 1 of RD1
    r.title = s("ドラマ #");
    // A bare "#" yields no number, so the title is kept whole. With no recorder, the channel is
    // taken from channelItem, here index 2.
    r.channelItem = &config_->channels.item(2);
    key = airingKeyOf(r, config_->channels, nullptr);
    EXPECT_EQ(u(key.title), "ドラマ #");
    EXPECT_EQ(key.episodeNumber, 0);
    EXPECT_EQ(key.channel, 2);
}

}  // namespace
