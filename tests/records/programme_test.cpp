#include "records/programme.h"

#include <gtest/gtest.h>

#include "guide_support.h"

namespace {

void ExpectTime(const TDateTimeCtrl& t, int y, int mo, int d, int h, int mi) {
    EXPECT_EQ(t.Yer, y);
    EXPECT_EQ(t.Mon, mo);
    EXPECT_EQ(t.Day, d);
    EXPECT_EQ(t.Hou, h);
    EXPECT_EQ(t.Min, mi);
}

TEST(TvDateTime, GuideDayStartsAtFourOClock) {
    struct Case {
        TDataTvDateTime now;
        int y, mo, d;
    };
    const Case cases[] = {
        {At(2026, 12, 12, 10, 30), 2026, 12, 12}, {At(2026, 12, 12, 4, 0), 2026, 12, 12},
        {At(2026, 12, 12, 3, 59), 2026, 12, 11},  {At(2027, 1, 1, 0, 5), 2026, 12, 31},
        {At(2024, 3, 1, 2, 0), 2024, 2, 29},
    };
    for (const auto& c : cases) {
        TDataTvDateTime t;
        t.SetToGuideDayStart(c.now);
        ExpectTime(t, c.y, c.mo, c.d, 4, 0);
    }
}

TEST(TvDateTime, NextGuideSlotWalksTheFourSlots) {
    TDataTvDateTime t = At(2026, 12, 31, 4, 0);
    EXPECT_FALSE(t.NextGuideSlot());
    ExpectTime(t, 2026, 12, 31, 10, 0);
    EXPECT_FALSE(t.NextGuideSlot());
    EXPECT_EQ(t.Hou, 16);
    EXPECT_FALSE(t.NextGuideSlot());
    EXPECT_EQ(t.Hou, 22);
    EXPECT_TRUE(t.NextGuideSlot());  // a new guide day
    ExpectTime(t, 2027, 1, 1, 4, 0);

    TDataTvDateTime late = At(2026, 2, 28, 23, 17);  // past the last slot; minute kept
    EXPECT_TRUE(late.NextGuideSlot());
    ExpectTime(late, 2026, 3, 1, 4, 17);
}

TEST(TvItem, NewProgrammeDefaults) {
    TDataTvItem p;
    EXPECT_TRUE(p.Title.empty());
    EXPECT_EQ(p.ExtensionIndex, -1);
    EXPECT_EQ(p.Channel, 0);
    EXPECT_FALSE(p.Status.Any());
    EXPECT_EQ(p.DateTimeStart.Compare(TDataTvDateTime()), 0);
}

TEST(TvItem, DurationIsTheTimeOfDayPartOfTheSpan) {
    struct Case {
        TDataTvDateTime start, stop;
        int minutes;
    };
    const Case cases[] = {
        {At(2026, 12, 12, 19, 0), At(2026, 12, 12, 19, 54), 54},
        {At(2026, 12, 31, 23, 30), At(2027, 1, 1, 1, 0), 90},
        {At(2026, 12, 12, 19, 0), At(2026, 12, 13, 20, 0), 60},  // a day and an hour
        {At(2026, 12, 12, 19, 0), At(2026, 12, 12, 18, 0), 60},  // backwards: its magnitude
        {At(2026, 13, 0, 25, 99), At(2026, 12, 12, 19, 0), 0},   // nonsense, but no failure
    };
    for (const auto& c : cases) {
        TDataTvItem p;
        p.DateTimeStart.Assign(c.start);
        p.DateTimeStop.Assign(c.stop);
        if (c.minutes)
            EXPECT_EQ(p.DurationMinutes(), c.minutes);
        else
            EXPECT_GE(p.DurationMinutes(), 0);
    }
}

TEST(TvItem, SameProgrammeOnCsAndTerrestrialChannels) {
    TConfigChannelItems channels;
    MakeChannels(channels, {kKindTerrestrial, kKindCsAnalog, kKindCsDigital, kKindBsDigital});
    struct Case {
        int channelA, channelB;
        TDataTvDateTime startB;
        int lengthA, lengthB;
        bool same;
    };
    const TDataTvDateTime t1900 = At(2026, 12, 12, 19, 0);
    const Case cases[] = {
        {1, 1, At(2026, 12, 12, 19, 5), 60, 66, true},
        {2, 2, At(2026, 12, 12, 19, 5), 60, 66, true},
        {1, 1, At(2026, 12, 12, 19, 6), 60, 66, false},
        {1, 1, At(2026, 12, 12, 19, 5), 60, 67, false},
        {1, 1, At(2026, 12, 12, 18, 55), 60, 60, true},
        {0, 0, At(2026, 12, 12, 19, 1), 60, 60, false},
        {0, 0, At(2026, 12, 12, 19, 0), 60, 30, true},
        {3, 3, At(2026, 12, 12, 19, 5), 60, 60, false},
        {1, 2, At(2026, 12, 12, 19, 0), 60, 60, false},  // other channel
        {7, 7, At(2026, 12, 12, 19, 0), 60, 60, false},  // beyond the channel table
        {-1, -1, At(2026, 12, 12, 19, 0), 60, 60, false},
    };
    for (const auto& c : cases) {
        auto a = Programme(c.channelA, t1900, c.lengthA);
        auto b = Programme(c.channelB, c.startB, c.lengthB);
        EXPECT_EQ(a->IsSameProgramme(*b, channels), c.same)
            << c.channelA << " " << c.startB.Min << " " << c.lengthB;
    }
    // Across midnight and a month end the CS window still counts minutes.
    auto late = Programme(1, At(2026, 11, 30, 23, 58), 30);
    auto early = Programme(1, At(2026, 12, 1, 0, 3), 30);
    EXPECT_TRUE(late->IsSameProgramme(*early, channels));
}

TEST(TvItem, CopyFromTerrestrialKeepsTitleAndComment) {
    TDataTvItem cached;
    cached.Title = "old";
    cached.Comment = "kept";
    cached.GenruStr = "drama";
    cached.SubTitle = "sub";
    cached.Status.SetValue(MarkTalkRe, true);
    auto page = Programme(3, At(2026, 12, 12, 21, 0), 54, "new");
    page->Genre = 4;
    page->GenruStr = "news";
    page->ExtensionIndex = 2;
    page->Reserved = true;
    page->SubTitle = "other";
    page->TalkNo = 5;
    page->Status.SetValue(MarkTalkFirst, true);
    cached.CopyFrom(*page, 0);
    EXPECT_EQ(cached.Title, "old");
    EXPECT_EQ(cached.Comment, "kept");
    EXPECT_EQ(cached.GenruStr, "drama");
    EXPECT_EQ(cached.Genre, 4);
    EXPECT_EQ(cached.Channel, 3);
    EXPECT_EQ(cached.ExtensionIndex, 2);
    EXPECT_TRUE(cached.Reserved);
    EXPECT_EQ(cached.SubTitle, "sub");
    EXPECT_EQ(cached.TalkNo, 0);
    EXPECT_TRUE(cached.ReadTvGuide);
    EXPECT_EQ(cached.DateTimeStart.Compare(page->DateTimeStart), 0);
    EXPECT_EQ(cached.DateTimeStop.Compare(page->DateTimeStop), 0);
    EXPECT_TRUE(cached.Status.Value(MarkTalkRe));
    EXPECT_TRUE(cached.Status.Value(MarkTalkFirst));

    page->Comment = "fresh";
    cached.CopyFrom(*page, 0);
    EXPECT_EQ(cached.Comment, "fresh");
}

TEST(TvItem, CopyFromCsKeepsConfirmedTimes) {
    for (bool confirmed : {false, true}) {
        auto cached = Programme(1, At(2026, 12, 12, 19, 0), 60, "terrestrial");
        cached->ReadTvGuide = confirmed;
        auto page = Programme(1, At(2026, 12, 12, 19, 3), 62, "cs");
        page->Comment = "cs comment";
        page->SubTitle = "sub";
        page->TalkNo = 3;
        page->TalkMax = 12;
        page->GenruStr = "anime";
        cached->CopyFrom(*page, 2);
        EXPECT_EQ(cached->Title, page->Title);
        EXPECT_EQ(cached->Comment, "cs comment");
        EXPECT_EQ(cached->SubTitle, "sub");
        EXPECT_EQ(cached->TalkNo, 3);
        EXPECT_EQ(cached->TalkMax, 12);
        EXPECT_EQ(cached->GenruStr, "anime");
        EXPECT_EQ(cached->DateTimeStart.Min, confirmed ? 0 : 3);
        EXPECT_EQ(cached->ReadTvGuide, confirmed);
    }
}

TEST(TvItem, CopyFromUnknownModeMergesOnlyMarks) {
    auto cached = Programme(1, At(2026, 12, 12, 19, 0), 60, "a");
    auto page = Programme(2, At(2026, 12, 13, 19, 0), 30, "b");
    page->Status.SetValue(MarkTalkLast, true);
    cached->CopyFrom(*page, 3);
    EXPECT_EQ(cached->Title, Utf8ToSjisStrict("a"));
    EXPECT_EQ(cached->Channel, 1);
    EXPECT_EQ(cached->DateTimeStart.Day, 12);
    EXPECT_TRUE(cached->Status.Value(MarkTalkLast));
}

TEST(TvItem, RecordLineRoundTripsEveryStoredField) {
    TDataTvItem p;
    p.Title = J("ドラマ,第1話 & 予告");
    p.Genre = 7;
    p.GenruStr = J("ドラマ");
    p.Channel = 12;
    p.DateTimeStart.SetFields(2026, 12, 31, 23, 45);
    p.DateTimeStop.SetFields(2027, 1, 1, 0, 50);
    p.Comment = J("一行目\r\n二行目,&d&a&c");
    p.ExtensionIndex = 3;
    p.SubTitle = "sub=title";
    p.TalkNo = 11;
    p.TalkMax = -2;
    p.ReadTvGuide = true;
    for (int m : {MarkExtended, MarkTalkRe, MarkTalkNoMoney}) p.Status.SetValue(m, true);
    p.Reserved = true;  // not stored
    p.SerialNo = 99;    // not stored

    SjisString line = p.ToRecordLine();
    EXPECT_EQ(line.find_first_of("\r\n"), SjisString::npos);
    TDataTvItem back;
    back.FromRecordLine(line);
    EXPECT_EQ(back.Title, p.Title);
    EXPECT_EQ(back.Genre, p.Genre);
    EXPECT_EQ(back.GenruStr, p.GenruStr);
    EXPECT_EQ(back.Channel, p.Channel);
    EXPECT_EQ(back.DateTimeStart.Compare(p.DateTimeStart), 0);
    EXPECT_EQ(back.DateTimeStop.Compare(p.DateTimeStop), 0);
    EXPECT_EQ(back.Comment, p.Comment);
    EXPECT_EQ(back.ExtensionIndex, p.ExtensionIndex);
    EXPECT_EQ(back.SubTitle, p.SubTitle);
    EXPECT_EQ(back.TalkNo, p.TalkNo);
    EXPECT_EQ(back.TalkMax, p.TalkMax);
    EXPECT_EQ(back.ReadTvGuide, p.ReadTvGuide);
    EXPECT_TRUE(back.Status.Equals(p.Status));
    EXPECT_FALSE(back.Reserved);
    EXPECT_EQ(back.SerialNo, 0);
}

TEST(TvItem, RecordKeysInFileOrderWithNestedDates) {
    auto p = Programme(2, At(2026, 12, 12, 9, 5), 25, "T");
    TStringListEx record;
    p->WriteTo(record);
    ASSERT_EQ(record.Count(), 9 + 13);  // empty texts are not written
    EXPECT_EQ(record[0], "Title=T");
    EXPECT_EQ(record[1], "Genre=0");
    EXPECT_EQ(record[2], "Channel=2");
    EXPECT_EQ(record[3], "DateTimeStart=Yer=2026,Mon=12,Day=12,Hou=9,Min=5");
    EXPECT_EQ(record[4], "DateTimeStop=Yer=2026,Mon=12,Day=12,Hou=9,Min=30");
    EXPECT_EQ(record[5], "ExtensionIndex=-1");
    EXPECT_EQ(record[9], "Extended=0");
    EXPECT_EQ(p->ToRecordLine().find("DateTimeStart=Yer=2026&cMon=12&c"), 26u);
}

TEST(TvItem, LoneLineBreaksAreStoredAsCrLf) {
    TDataTvItem p;
    p.Comment = "a\nb\rc\r\nd";
    TDataTvItem back;
    back.FromRecordLine(p.ToRecordLine());
    EXPECT_EQ(back.Comment, "a\r\nb\r\nc\r\nd");
}

TEST(TvItem, ReadingKeepsValuesOfMissingOrUnreadableKeys) {
    TDataTvItem p;
    p.Title = "keep";
    p.TalkNo = 4;
    p.Channel = 9;
    p.DateTimeStart.SetFields(2026, 1, 2, 3, 4);
    p.FromRecordLine("TalkNo=four,Genre=5,DateTimeStart=Mon=7&cDay=x,genre=6,Junk,=1");
    EXPECT_EQ(p.Title, "keep");
    EXPECT_EQ(p.TalkNo, 4);
    EXPECT_EQ(p.Channel, 9);
    EXPECT_EQ(p.Genre, 5);  // the first line of a key wins
    ExpectTime(p.DateTimeStart, 2026, 7, 2, 3, 4);
}

TEST(TvItem, CompareByStartThenChannel) {
    auto a = Programme(5, At(2026, 12, 12, 19, 0), 30);
    auto b = Programme(2, At(2026, 12, 12, 19, 0), 60);
    auto c = Programme(1, At(2026, 12, 12, 19, 30), 30);
    EXPECT_GT(TDataTvItem::CompareByStartAndChannel(*a, *b), 0);
    EXPECT_LT(TDataTvItem::CompareByStartAndChannel(*b, *a), 0);
    EXPECT_LT(TDataTvItem::CompareByStartAndChannel(*a, *c), 0);
    EXPECT_EQ(TDataTvItem::CompareByStartAndChannel(*a, *a), 0);
}

TEST(TvItems, MergeUniqueKeepsTheFirstAndDropsEnded) {
    TConfigChannelItems channels;
    MakeChannels(channels, {kKindTerrestrial, kKindCsAnalog});
    const TDataTvDateTime now = At(2026, 12, 12, 19, 0);
    TDataTvItems page;
    page.Add(Programme(1, At(2026, 12, 12, 19, 0), 5, "first"));
    page.Add(Programme(1, At(2026, 12, 12, 19, 5), 5, "second"));  // same CS programme
    page.Add(Programme(0, At(2026, 12, 12, 18, 0), 59, "ended"));
    page.Add(Programme(0, At(2026, 12, 12, 18, 0), 60, "ends now"));
    int marked = 0;
    TDataTvItems items;
    items.MarkReservedProgramme = [&](TDataTvItem& p) {
        ++marked;
        p.Reserved = true;
    };
    items.MergeUnique(page, now, channels);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Item(0).Title, "first");
    EXPECT_EQ(items.Item(1).Title, Utf8ToSjisStrict("ends now"));
    EXPECT_EQ(marked, 2);
    EXPECT_TRUE(items.Item(0).Reserved);
    EXPECT_EQ(page.Count(), 4);  // the source keeps its programmes
    items.MergeUnique(items, now, channels);
    EXPECT_EQ(items.Count(), 2);
}

}  // namespace
