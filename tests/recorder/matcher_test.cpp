#include "recorder/matcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes.h"
#include "records/genres.h"
#include "guide/guide_cache.h"
#include "records/programme.h"
#include "records/reservation.h"
#include "records/channel_table.h"
#include "records/recorder_models.h"
#include "records/recorders.h"

namespace {

// 2004-05-03 was a Monday.
struct When {
    int y, mo, d, h, mi;
};

void SetProgramme(TDataTvItem& p, int channel, When start, int minutes) {
    p.Channel = channel;
    p.DateTimeStart.SetFields(start.y, start.mo, start.d, start.h, start.mi);
    p.DateTimeStop = p.DateTimeStart;
    p.DateTimeStop.IncMinutes(minutes);
}

void SetReservation(TRdSchedulelItem& r, When start, int stopH, int stopM, int mode = 0) {
    r.Execution = true;
    r.ChannelNo = 1;
    r.DateTimeStart.SetFields(start.y, start.mo, start.d, start.h, start.mi);
    r.DateTimeStart.SetMode(mode);
    r.DateTimeStop.Assign(r.DateTimeStart);
    r.DateTimeStop.Hou = stopH;
    r.DateTimeStop.Min = stopM;
}

// Channels 0 "NHK" (recorder line 1), 1 "TBS" (line 6), 2 "Free" (line 0: not
// assigned), 3 "CS" (no line on the recorder).
class MatchFixture : public ::testing::Test {
protected:
    MatchFixture() {
        for (const char* name : {"NHK", "TBS", "Free", "CS"}) channels.Add().Name = name;
        channels.Item(0).ExtendTime = 30;
        for (TDataRdItem* rec : {&recorder, &second}) {
            auto& l0 = rec->Channels.Add();
            l0.Name = "NHK";
            l0.Line = 1;
            auto& l1 = rec->Channels.Add();
            l1.Name = "TBS";
            l1.Line = 6;
            auto& l2 = rec->Channels.Add();
            l2.Name = "Free";
        }
    }

    TRdDefineItems models;
    TConfigChannelItems channels;
    TDataRdItem recorder{models};
    TDataRdItem second{models};
};

using FromProgrammeTest = MatchFixture;

TEST_F(FromProgrammeTest, TakesProgrammePresetAndExtension) {
    TDataGenruItems genru;
    auto& g = genru.Add();
    g.GenruTvStr = J("ドラマ");
    g.GenruRdNo = 2;
    TRdRecConfigItems presets;
    TRdSchedulelItem& first = presets[0];
    first.RecRate = 5;
    first.RecAudio = 1;
    first.RecMedhia = 2;
    first.RecDvdr = 1;
    first.HighRateSaved = true;
    first.SilentCut = true;
    first.Aspect = 1;  // not taken
    presets.Add().RecRate = 9;

    TDataTvItem p;
    p.Title = J("連続ドラマ");
    p.TalkNo = 12;
    p.GenruStr = J("ドラマ");
    p.Comment = "c";
    SetProgramme(p, 0, {2004, 5, 1, 23, 40}, 15);
    p.Status.SetValue(MarkExtended, true);

    TRdSchedulelItem r;
    FromProgramme(p, r, channels, genru, presets);
    EXPECT_TRUE(r.Execution);
    EXPECT_EQ(SjisToUtf8(r.Title), "連続ドラマ #12");
    EXPECT_EQ(r.ChannelItem, &channels.Item(0));
    EXPECT_EQ(r.DateTimeStart.Compare(TDateTimeCtrl(2004, 5, 1, 23, 40)), 0);
    // 23:55 plus the channel's 30 extension minutes runs into the next day.
    EXPECT_EQ(r.DateTimeStop.Compare(TDateTimeCtrl(2004, 5, 2, 0, 25)), 0);
    EXPECT_EQ(r.Genre, 2);
    EXPECT_EQ(r.Comment, "c");
    EXPECT_EQ((std::vector<int>{r.RecRate, r.RecAudio, r.RecMedhia, r.RecDvdr, r.HighRateSaved,
                                r.SilentCut, r.Aspect}),
              (std::vector<int>{5, 1, 2, 1, 1, 1, 0}));
}

TEST_F(FromProgrammeTest, PlainProgrammeAndMissingLinks) {
    TDataGenruItems genru;
    TRdRecConfigItems presets;
    presets.Clear();  // every preset deleted: the defaults stand

    TDataTvItem p;
    p.Title = "News";
    p.GenruStr = J("ドラマ");
    SetProgramme(p, 0, {2004, 5, 1, 23, 30}, 60);  // stops 00:30 the next day
    TRdSchedulelItem r;
    r.RecRate = 7;
    FromProgramme(p, r, channels, genru, presets);
    EXPECT_EQ(r.Title, "News");
    EXPECT_EQ(r.Genre, -1);
    EXPECT_EQ(r.RecRate, 7);
    // The stop keeps the start's date: the reservation runs past midnight.
    EXPECT_EQ(r.DateTimeStop.Compare(TDateTimeCtrl(2004, 5, 1, 0, 30)), 0);

    // An extension mark on a programme of an unknown channel adds nothing.
    p.Channel = 9;
    p.Status.SetValue(MarkExtended, true);
    FromProgramme(p, r, channels, genru, presets);
    EXPECT_EQ(r.ChannelItem, nullptr);
    EXPECT_EQ(r.DateTimeStop.Compare(TDateTimeCtrl(2004, 5, 1, 0, 30)), 0);
}

using MatchesTest = MatchFixture;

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
        TRdSchedulelItem r;
        SetReservation(r, c.rStart, c.rStopH, c.rStopM, c.rMode);
        TDataTvItem p;
        SetProgramme(p, c.channel, c.pStart, c.minutes);
        EXPECT_EQ(Matches(r, p, recorder, channels), c.match);
    }
}

TEST_F(MatchesTest, InactiveOrUnassignedNeverMatch) {
    TRdSchedulelItem r;
    SetReservation(r, {2004, 5, 3, 20, 0}, 21, 0);
    TDataTvItem p;
    SetProgramme(p, 0, {2004, 5, 3, 20, 0}, 30);
    ASSERT_TRUE(Matches(r, p, recorder, channels));
    r.Execution = false;
    EXPECT_FALSE(Matches(r, p, recorder, channels));
    // Channel "Free" has line 0 ("not assigned"); a reservation whose recorder channel
    // could not be found carries 0 as well. They are not the same channel.
    r.Execution = true;
    r.ChannelNo = 0;
    p.Channel = 2;
    EXPECT_FALSE(Matches(r, p, recorder, channels));
}

using MarkTest = MatchFixture;

TEST_F(MarkTest, LastMatchingRecorderWinsAndStaleMarksClear) {
    TRdScheduleItems list0, list1;
    SetReservation(list0.Add(), {2004, 5, 3, 20, 0}, 22, 0);  // covers p0 and p1
    SetReservation(list1.Add(), {2004, 5, 3, 18, 0}, 19, 0);  // matches nothing
    SetReservation(list1.Add(), {2004, 5, 3, 20, 0}, 21, 0);  // covers p0
    const TReservationLists lists{{0, &recorder, &list0}, {1, &second, &list1}};

    TDataTvItems cache;
    for (When w : {When{2004, 5, 3, 20, 0}, When{2004, 5, 3, 21, 0}, When{2004, 5, 3, 23, 0}}) {
        auto p = std::make_unique<TDataTvItem>();
        SetProgramme(*p, 0, w, 30);
        cache.Add(std::move(p));
    }
    cache.Item(2).Reserved = true;  // from an earlier list
    cache.Item(2).ReservedRdIndex = 4;

    TDataTvItem& lone = cache.Item(2);
    MarkReservedProgramme(lone, lists, channels);
    EXPECT_TRUE(lone.Reserved);  // a single programme is not cleared first

    MarkReservedProgrammes(cache, lists, channels);
    EXPECT_TRUE(cache.Item(0).Reserved);
    EXPECT_EQ(cache.Item(0).ReservedRdIndex, 1);
    EXPECT_TRUE(cache.Item(1).Reserved);
    EXPECT_EQ(cache.Item(1).ReservedRdIndex, 0);
    EXPECT_FALSE(cache.Item(2).Reserved);
}

TEST_F(MarkTest, GuideCacheMarksWhatItMergesThroughTheHook) {
    TempDir dir;
    ManualTimers timers;
    TDateTimeCtrl now(2004, 5, 3, 12, 0);
    TDataTvItemsEx cache(now, timers, channels, dir.path());

    // The owner of the lists (the job runners) hands them over when asked.
    TRdScheduleItems live;
    std::vector<TRecorderReservations> runners;
    ConnectReservedMarks(cache, channels, [&] { return runners; });

    TDataTvItems page;
    auto p = std::make_unique<TDataTvItem>();
    SetProgramme(*p, 0, {2004, 5, 3, 20, 0}, 30);
    p->Title = "a";
    page.Add(std::move(p));

    cache.Merge(page, 0);
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_FALSE(cache.Item(0).Reserved);

    SetReservation(live.Add(), {2004, 5, 3, 20, 0}, 21, 0);
    runners.push_back({3, &recorder, &live});
    cache.Merge(page, 0);
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_TRUE(cache.Item(0).Reserved);
    EXPECT_EQ(cache.Item(0).ReservedRdIndex, 3);

    // Unhooked, nothing is marked.
    ConnectReservedMarks(cache, channels, nullptr);
    EXPECT_FALSE(static_cast<bool>(cache.MarkReservedProgramme));
    cache.SetModified(false);
}

}  // namespace
