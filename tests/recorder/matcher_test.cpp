/*
 * Tests matcher.h's reservation logic against small channel tables and recorders. fromProgramme
 * turns a guide programme into a reservation using a genre map, recording presets and a channel's
 * extension minutes. matches and reservationOnChannel decide whether a reservation covers a
 * programme: by the recorder line's value on frame-page models, and by the list page's caption at
 * the line's position on script-page models. markReservedProgramme(s) stamp programmes with the
 * last matching recorder's number, and connectReservedMarks makes GuideCache do this on each
 * merge.
 */
#include "recorder/matcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes.h"
#include "guide/guide_cache.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"

namespace {

// 2004-05-03 was a Monday.
struct When {
    // A local date and time without seconds; the fields are year, month, day, hour and minute.
    int y, mo, d, h, mi;
};

// The stop is the start moved on by incMinutes, so a programme starting 23:30 for 60 minutes stops
// at 00:30 on the next date.
void setProgramme(Programme& p, int channel, When start, int minutes) {
    p.channel = channel;
    p.dateTimeStart.setFields(start.y, start.mo, start.d, start.h, start.mi);
    p.dateTimeStop = p.dateTimeStart;
    p.dateTimeStop.incMinutes(minutes);
}

// The stop copies the start's date and mode and then only its hour and minute change. A stop of
// 01:00 after a 23:00 start is therefore a reservation across midnight, not a negative span. Every
// reservation is active and on recorder value 1.
void setReservation(Reservation& r, When start, int stopH, int stopM, int mode = 0) {
    r.execution = true;
    r.channelNumber = 1;
    r.dateTimeStart.setFields(start.y, start.mo, start.d, start.h, start.mi);
    r.dateTimeStart.setMode(mode);
    r.dateTimeStop.assign(r.dateTimeStart);
    r.dateTimeStop.hour = stopH;
    r.dateTimeStop.minute = stopM;
}

// Channels 0 "NHK" (recorder line 1), 1 "TBS" (line 6), 2 "Free" (line 0: not
// assigned), 3 "CS" (no line on the recorder).
class MatchFixture : public ::testing::Test {
protected:
    // Both recorders get the same three lines; "CS" has none. NHK's 30 extension minutes are what
    // fromProgramme adds for marked programmes.
    MatchFixture() {
        for (const char* name : {"NHK", "TBS", "Free", "CS"}) channels_.add().name = name;
        channels_.item(0).extensionMinutes = 30;
        for (Recorder* rec : {&recorder_, &second_}) {
            auto& l0 = rec->channels.add();
            l0.name = "NHK";
            l0.line = 1;
            auto& l1 = rec->channels.add();
            l1.name = "TBS";
            l1.line = 6;
            auto& l2 = rec->channels.add();
            l2.name = "Free";
        }
    }

    RecorderModels models_;
    ChannelTable channels_;
    // models_ is declared before the recorders that take it, so it is constructed first.
    Recorder recorder_{models_};
    Recorder second_{models_};
    ReservationList none_;  // frame-page recorders need no option lists
};

using FromProgrammeTest = MatchFixture;

// The first preset supplies rate, audio, medium, DVD compatibility, high-rate saving and silent
// cut, but not the aspect. The second preset's rate of 9 is not used. A mapped genre text gives
// the recorder's genre number.
TEST_F(FromProgrammeTest, TakesProgrammePresetAndExtension) {
    GenreMap genre;
    auto& g = genre.add();
    g.guideGenreText = J("ドラマ");
    g.recorderGenre = 2;
    RecordingPresets presets;
    Reservation& first = presets[0];
    first.rate = 5;
    first.audio = 1;
    first.medium = 2;
    first.dvdCompatibility = 1;
    first.highRateSaved = true;
    first.silentCut = true;
    first.aspect = 1;  // not taken
    presets.add().rate = 9;

    Programme p;
    p.title = J("連続ドラマ");
    p.episodeNumber = 12;
    p.genreText = J("ドラマ");
    p.comment = "c";
    setProgramme(p, 0, {2004, 5, 1, 23, 40}, 15);
    p.status.setValue(MarkExtended, true);

    Reservation r;
    fromProgramme(p, r, channels_, genre, presets);
    EXPECT_TRUE(r.execution);
    // The episode number is appended to the title as " #12".
    EXPECT_EQ(sjisToUtf8(r.title), "連続ドラマ #12");
    EXPECT_EQ(r.channelItem, &channels_.item(0));
    EXPECT_EQ(r.dateTimeStart.compare(FieldDateTime(2004, 5, 1, 23, 40)), 0);
    // 23:55 plus the channel's 30 extension minutes runs into the next day.
    EXPECT_EQ(r.dateTimeStop.compare(FieldDateTime(2004, 5, 2, 0, 25)), 0);
    EXPECT_EQ(r.genre, 2);
    EXPECT_EQ(r.comment, "c");
    EXPECT_EQ((std::vector<int>{r.rate, r.audio, r.medium, r.dvdCompatibility, r.highRateSaved,
                                r.silentCut, r.aspect}),
              (std::vector<int>{5, 1, 2, 1, 1, 1, 0}));
}

// With an empty genre map the genre becomes -1. With every preset deleted the reservation keeps
// its own earlier values, such as rate 7.
TEST_F(FromProgrammeTest, PlainProgrammeAndMissingLinks) {
    GenreMap genre;
    RecordingPresets presets;
    presets.clear();  // every preset deleted: the defaults stand

    Programme p;
    p.title = "News";
    p.genreText = J("ドラマ");
    setProgramme(p, 0, {2004, 5, 1, 23, 30}, 60);  // stops 00:30 the next day
    Reservation r;
    r.rate = 7;
    fromProgramme(p, r, channels_, genre, presets);
    EXPECT_EQ(r.title, "News");
    EXPECT_EQ(r.genre, -1);
    EXPECT_EQ(r.rate, 7);
    // The stop keeps the start's date: the reservation runs past midnight.
    EXPECT_EQ(r.dateTimeStop.compare(FieldDateTime(2004, 5, 1, 0, 30)), 0);

    // An extension mark on a programme of an unknown channel adds nothing.
    p.channel = 9;
    p.status.setValue(MarkExtended, true);
    fromProgramme(p, r, channels_, genre, presets);
    EXPECT_EQ(r.channelItem, nullptr);
    EXPECT_EQ(r.dateTimeStop.compare(FieldDateTime(2004, 5, 1, 0, 30)), 0);
}

using MatchesTest = MatchFixture;

// A programme matches only on the reservation's recorder line and its day. It must start no
// earlier than the reservation, and may end at most five minutes after the reservation's stop when
// it runs longer than ten minutes. For example, 20:00 plus 31 minutes is 20:31, six minutes past
// 20:25, so that case does not match. Per the case names, mode 2 repeats on Mondays, 8 every day
// and 10 Monday to Friday.
TEST_F(MatchesTest, Table) {
    struct Case {
        const char* what;
        When rStart;
        int rStopH, rStopM, rMode;
        int channel;
        When pStart;
        int minutes;
        bool match;
    } cases[] = {
        // A programme's last five minutes may overrun the reservation...
        {"30 min programme, reservation ends 5 min early",
         {2004, 5, 3, 20, 0},
         20,
         25,
         0,
         0,
         {2004, 5, 3, 20, 0},
         30,
         true},
        {"ends 6 min after the reservation",
         {2004, 5, 3, 20, 0},
         20,
         25,
         0,
         0,
         {2004, 5, 3, 20, 0},
         31,
         false},
        {"starts before the reservation",
         {2004, 5, 3, 20, 0},
         20,
         25,
         0,
         0,
         {2004, 5, 3, 19, 59},
         20,
         false},
        // ...but a programme of ten minutes or less must lie wholly inside.
        {"10 min programme inside",
         {2004, 5, 3, 20, 0},
         20,
         10,
         0,
         0,
         {2004, 5, 3, 20, 0},
         10,
         true},
        {"10 min programme overrunning",
         {2004, 5, 3, 20, 0},
         20,
         5,
         0,
         0,
         {2004, 5, 3, 20, 0},
         10,
         false},
        {"11 min programme, 4 min over",
         {2004, 5, 3, 20, 0},
         20,
         7,
         0,
         0,
         {2004, 5, 3, 20, 0},
         11,
         true},
        {"same time a week later",
         {2004, 5, 3, 20, 0},
         20,
         25,
         0,
         0,
         {2004, 5, 10, 20, 0},
         30,
         false},
        {"other recorder channel",
         {2004, 5, 3, 20, 0},
         20,
         25,
         0,
         1,
         {2004, 5, 3, 20, 0},
         30,
         false},
        {"channel not in the table",
         {2004, 5, 3, 20, 0},
         20,
         25,
         0,
         7,
         {2004, 5, 3, 20, 0},
         30,
         false},
        {"negative channel", {2004, 5, 3, 20, 0}, 20, 25, 0, -1, {2004, 5, 3, 20, 0}, 30, false},
        {"channel without a recorder line",
         {2004, 5, 3, 20, 0},
         20,
         25,
         0,
         3,
         {2004, 5, 3, 20, 0},
         30,
         false},
        // Weekly and multi-day reservations.
        {"every Monday", {2004, 1, 1, 20, 0}, 20, 30, 2, 0, {2004, 5, 10, 20, 0}, 30, true},
        {"every Monday, on a Tuesday",
         {2004, 1, 1, 20, 0},
         20,
         30,
         2,
         0,
         {2004, 5, 11, 20, 0},
         30,
         false},
        {"every day", {2004, 1, 1, 20, 0}, 21, 0, 8, 0, {2004, 5, 8, 20, 15}, 30, true},
        {"every day, programme across midnight",
         {2004, 1, 1, 0, 10},
         23,
         50,
         8,
         0,
         {2004, 5, 8, 23, 0},
         90,
         false},
        // A reservation past midnight: Monday 23:00 to Tuesday 01:00.
        {"evening part, across midnight",
         {2004, 5, 3, 23, 0},
         1,
         0,
         0,
         0,
         {2004, 5, 3, 23, 30},
         60,
         true},
        {"evening part", {2004, 5, 3, 23, 0}, 1, 0, 0, 0, {2004, 5, 3, 23, 0}, 30, true},
        {"morning part of the next day",
         {2004, 5, 3, 23, 0},
         1,
         0,
         0,
         0,
         {2004, 5, 4, 0, 10},
         40,
         true},
        {"morning of the reservation's own day",
         {2004, 5, 3, 23, 0},
         1,
         0,
         0,
         0,
         {2004, 5, 3, 0, 10},
         40,
         false},
        {"across midnight, running on past 01:00",
         {2004, 5, 3, 23, 0},
         1,
         0,
         0,
         0,
         {2004, 5, 3, 23, 30},
         150,
         false},
        {"starting before 23:00", {2004, 5, 3, 23, 0}, 1, 0, 0, 0, {2004, 5, 3, 22, 50}, 40, false},
        {"next evening", {2004, 5, 3, 23, 0}, 1, 0, 0, 0, {2004, 5, 4, 23, 10}, 40, false},
        {"Mon-Fri nights, Saturday morning",
         {2004, 1, 1, 23, 0},
         1,
         0,
         10,
         0,
         {2004, 5, 8, 0, 10},
         40,
         true},
        {"Mon-Fri nights, Monday morning",
         {2004, 1, 1, 23, 0},
         1,
         0,
         10,
         0,
         {2004, 5, 3, 0, 10},
         40,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reservation r;
        setReservation(r, c.rStart, c.rStopH, c.rStopM, c.rMode);
        Programme p;
        setProgramme(p, c.channel, c.pStart, c.minutes);
        EXPECT_EQ(matches(r, p, recorder_, none_, channels_), c.match);
    }
}

// A match is first confirmed, so each later false comes from the one change made before it.
TEST_F(MatchesTest, InactiveOrUnassignedNeverMatch) {
    Reservation r;
    setReservation(r, {2004, 5, 3, 20, 0}, 21, 0);
    Programme p;
    setProgramme(p, 0, {2004, 5, 3, 20, 0}, 30);
    ASSERT_TRUE(matches(r, p, recorder_, none_, channels_));
    r.execution = false;
    EXPECT_FALSE(matches(r, p, recorder_, none_, channels_));
    // Channel "Free" has line 0 ("not assigned"); a reservation whose recorder channel
    // could not be found carries 0 as well. They are not the same channel.
    r.execution = true;
    r.channelNumber = 0;
    p.channel = 2;
    EXPECT_FALSE(matches(r, p, recorder_, none_, channels_));
}

// A script-page recorder (its model's NetNaviVer 3): its lines point into the
// recorder's own channel list, whose captions are what its list page shows.
class ScriptMatchFixture : public ::testing::Test {
protected:
    ScriptMatchFixture() {
        models_.add().name = "RD-XS40";
        RecorderModel& script = models_.add();
        script.name = "RD-XD91";
        script.netNaviVersion = 3;
        recorder_.modelIndex = 1;
        // Positions: 0-1 media, 2-3 terrestrial analogue, 4 BS analogue, 5-6 BS digital,
        // 7 CS digital. "BS2" stands in two media; "1" is a value in three places.
        const struct {
            const char* text;
            const char* value;
            int tag;
        } entries[] = {
            {"地上アナログ", "1", 0}, {"BSデジタル", "3", 0}, {"NHK総合", "1", 1},
            {"TBS", "6", 1},          {"BS2", "7", 2},        {"BS1", "101", 4},
            {"BS2", "102", 4},        {"ショップ", "1", 5},
        };
        for (const auto& e : entries) {
            list_.channelTexts.push_back(J(e.text));
            list_.channelValues.push_back(e.value);
            list_.channelTags.push_back(e.tag);
        }
        for (const char* name : {"NHK", "BS2", "Shop", "None"}) channels_.add().name = name;
    }

    // The recorder's line for channel `name`, pointing at `index` (frame value `line`).
    void lineFor(const char* name, int index, int line = 0) {
        ChannelLine& l = recorder_.channels.add();
        l.name = name;
        l.lineXd = index;
        l.line = line;
    }

    RecorderModels models_;
    ChannelTable channels_;
    Recorder recorder_{models_};
    ReservationList list_;
};

using ScriptMatchesTest = ScriptMatchFixture;

// A reservation is on the channel when the caption at the line's position equals the caption its
// list row shows; the value does not decide. "BS2" at positions 4 and 6 both match, and "ショップ"
// shares the value 1 with "NHK総合" but not its caption. A medium entry, a position outside the
// list, a missing line or an empty caption never match.
TEST_F(ScriptMatchesTest, ListedCaptionAtTheLinesPosition) {
    struct Case {
        const char* what;
        int lineXd;          // of the programme channel's line; -99: the recorder has no line
        const char* listed;  // the reservation's channel as the list page shows it
        int channelNumber;   // what the caption mapping found for it
        bool match;
    } cases[] = {
        {"caption at the line's position", 2, "NHK総合", 1, true},
        {"another channel's caption", 3, "NHK総合", 1, false},
        {"the same caption later, in another medium", 6, "BS2", 7, true},
        {"same caption, its first place", 4, "BS2", 7, true},
        {"a channel of another medium with the same value", 7, "NHK総合", 1, false},
        {"line on a broadcast medium (unassigned)", 0, "地上アナログ", 1, false},
        {"position past the list", 8, "NHK総合", 1, false},
        {"negative position", -1, "NHK総合", 1, false},
        {"no line for the channel", -99, "NHK総合", 1, false},
        {"empty listed caption", 2, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines are cleared so each case sees only its own line or none.
        recorder_.channels.clear();
        if (c.lineXd != -99) lineFor("NHK", c.lineXd, /*line*/ 1);
        Reservation r;
        setReservation(r, {2004, 5, 3, 20, 0}, 21, 0);
        r.channelText = J(c.listed);
        r.channelNumber = c.channelNumber;
        Programme p;
        setProgramme(p, 0, {2004, 5, 3, 20, 0}, 30);
        EXPECT_EQ(reservationOnChannel(r, recorder_, list_, channels_.item(0)), c.match);
        // matches must agree with reservationOnChannel, and an inactive reservation never matches,
        // whatever its channel.
        EXPECT_EQ(matches(r, p, recorder_, list_, channels_), c.match);
        r.execution = false;
        EXPECT_FALSE(matches(r, p, recorder_, list_, channels_));
    }
}

// On a frame-page model the reservation's value is compared with the line value and the caption is
// ignored.
TEST_F(ScriptMatchesTest, FrameRecorderKeepsItsChannelValues) {
    recorder_.modelIndex = 0;  // the same lines and lists on a frame-page model
    lineFor("NHK", 2, /*line*/ 1);
    lineFor("BS2", 6, /*line*/ 0);
    Reservation r;
    setReservation(r, {2004, 5, 3, 20, 0}, 21, 0);
    r.channelText = J("NHK総合");
    r.channelNumber = 1;
    EXPECT_TRUE(reservationOnChannel(r, recorder_, list_, channels_.item(0)));
    r.channelNumber = 4;  // the caption still agrees, the value does not
    EXPECT_FALSE(reservationOnChannel(r, recorder_, list_, channels_.item(0)));
    r.channelText = J("BS2");
    r.channelNumber = 0;  // line 0 is "not assigned" whatever the caption
    EXPECT_FALSE(reservationOnChannel(r, recorder_, list_, channels_.item(1)));
    // A model index the model list does not hold reads as a frame-page model.
    recorder_.modelIndex = 7;
    r.channelText = J("NHK総合");
    r.channelNumber = 1;
    EXPECT_TRUE(reservationOnChannel(r, recorder_, list_, channels_.item(0)));
}

// The reservation shows "BS2" and has BS2's line at position 6, whose caption is also "BS2", so
// only channel 1's programme is marked. The number stored is the first element of the recorder's
// tuple (2), not a list index.
TEST_F(ScriptMatchesTest, MarksTheProgrammesOfAScriptRecordersList) {
    lineFor("NHK", 2);
    lineFor("BS2", 6);
    setReservation(list_.add(), {2004, 5, 3, 20, 0}, 21, 0);
    list_.items(0).channelText = J("BS2");
    list_.items(0).channelNumber = 7;  // the first "BS2", the analogue one
    ProgrammeList cache;
    for (int channel : {0, 1}) {
        auto p = std::make_unique<Programme>();
        setProgramme(*p, channel, {2004, 5, 3, 20, 0}, 30);
        cache.add(std::move(p));
    }
    markReservedProgrammes(cache, {{2, &recorder_, &list_}}, channels_);
    EXPECT_FALSE(cache.item(0).reserved);
    EXPECT_TRUE(cache.item(1).reserved);
    EXPECT_EQ(cache.item(1).reservedRecorder, 2);
}

using MarkTest = MatchFixture;

// Lists are checked in order and a later match overwrites an earlier one. p0 (20:00) is covered by
// both lists and ends as recorder 1. p1 (21:00-21:30) lies only inside list0's 20:00-22:00 and
// ends as 0. p2 (23:00) matches nothing.
TEST_F(MarkTest, LastMatchingRecorderWinsAndStaleMarksClear) {
    ReservationList list0, list1;
    setReservation(list0.add(), {2004, 5, 3, 20, 0}, 22, 0);  // covers p0 and p1
    setReservation(list1.add(), {2004, 5, 3, 18, 0}, 19, 0);  // matches nothing
    setReservation(list1.add(), {2004, 5, 3, 20, 0}, 21, 0);  // covers p0
    const ReservationLists lists{{0, &recorder_, &list0}, {1, &second_, &list1}};

    ProgrammeList cache;
    for (When w : {When{2004, 5, 3, 20, 0}, When{2004, 5, 3, 21, 0}, When{2004, 5, 3, 23, 0}}) {
        auto p = std::make_unique<Programme>();
        setProgramme(*p, 0, w, 30);
        cache.add(std::move(p));
    }
    cache.item(2).reserved = true;  // from an earlier list
    cache.item(2).reservedRecorder = 4;

    Programme& lone = cache.item(2);
    markReservedProgramme(lone, lists, channels_);
    EXPECT_TRUE(lone.reserved);  // a single programme is not cleared first

    // Marking the whole list clears stale marks first, so p2's mark from an earlier list is gone.
    markReservedProgrammes(cache, lists, channels_);
    EXPECT_TRUE(cache.item(0).reserved);
    EXPECT_EQ(cache.item(0).reservedRecorder, 1);
    EXPECT_TRUE(cache.item(1).reserved);
    EXPECT_EQ(cache.item(1).reservedRecorder, 0);
    EXPECT_FALSE(cache.item(2).reserved);
}

// The hook reads `runners` on each merge rather than once, so reservations added after connecting
// are seen by the next merge.
TEST_F(MarkTest, GuideCacheMarksWhatItMergesThroughTheHook) {
    TempDir dir;
    ManualTimers timers;
    FieldDateTime now(2004, 5, 3, 12, 0);
    GuideCache cache(now, timers, channels_, dir.path());

    // The owner of the lists (the job runners) hands them over when asked.
    ReservationList live;
    std::vector<RecorderReservations> runners;
    // Starts with no recorders, so the first merge can mark nothing.
    connectReservedMarks(cache, channels_, [&] { return runners; });

    ProgrammeList page;
    auto p = std::make_unique<Programme>();
    setProgramme(*p, 0, {2004, 5, 3, 20, 0}, 30);
    p->title = "a";
    page.add(std::move(p));

    cache.merge(page, 0);
    ASSERT_EQ(cache.count(), 1);
    EXPECT_FALSE(cache.item(0).reserved);

    setReservation(live.add(), {2004, 5, 3, 20, 0}, 21, 0);
    runners.push_back({3, &recorder_, &live});
    cache.merge(page, 0);
    ASSERT_EQ(cache.count(), 1);
    // The same page merged again is marked from the runner added since, with that runner's number
    // 3.
    EXPECT_TRUE(cache.item(0).reserved);
    EXPECT_EQ(cache.item(0).reservedRecorder, 3);

    // Unhooked, nothing is marked.
    connectReservedMarks(cache, channels_, nullptr);
    EXPECT_FALSE(static_cast<bool>(cache.markReservedProgramme));
    cache.setModified(false);
}

}  // namespace
