/*
 * Checks programme times and records: the 04:00 guide day and its four slots, durations, when two
 * programmes count as the same one on each kind of channel, the modes of copyFrom, the record line
 * format, ordering, and ProgrammeList::mergeUnique. The merge is checked against mergeByScan, a
 * plain quadratic scan, over fixed and random sheets fed whole, row by row and into a partly
 * filled list. Helpers such as at, programme and makeChannels come from guide_support.h.
 */
#include "records/programme.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "guide_support.h"

namespace {

// Checks each field on its own, so a failure names the wrong field rather than a whole comparison.
void expectTime(const FieldDateTime& t, int y, int mo, int d, int h, int mi) {
    EXPECT_EQ(t.year, y);
    EXPECT_EQ(t.month, mo);
    EXPECT_EQ(t.day, d);
    EXPECT_EQ(t.hour, h);
    EXPECT_EQ(t.minute, mi);
}

// Times before 04:00 belong to the previous guide day: 03:59 on the 12th gives the 11th at 04:00,
// 00:05 on 1 January gives 31 December of the year before, and 02:00 on 1 March 2024 gives the
// leap day 29 February.
TEST(ProgrammeTime, GuideDayStartsAtFourOClock) {
    struct Case {
        ProgrammeTime now;
        int y, mo, d;
    };
    const Case cases[] = {
        {at(2026, 12, 12, 10, 30), 2026, 12, 12}, {at(2026, 12, 12, 4, 0), 2026, 12, 12},
        {at(2026, 12, 12, 3, 59), 2026, 12, 11},  {at(2027, 1, 1, 0, 5), 2026, 12, 31},
        {at(2024, 3, 1, 2, 0), 2024, 2, 29},
    };
    for (const auto& c : cases) {
        ProgrammeTime t;
        t.setToGuideDayStart(c.now);
        expectTime(t, c.y, c.mo, c.d, 4, 0);
    }
}

// Slots begin at 04:00, 10:00, 16:00 and 22:00; nextGuideSlot returns true only when the step
// rolls over into the next day.
TEST(ProgrammeTime, NextGuideSlotWalksTheFourSlots) {
    ProgrammeTime t = at(2026, 12, 31, 4, 0);
    EXPECT_FALSE(t.nextGuideSlot());
    expectTime(t, 2026, 12, 31, 10, 0);
    EXPECT_FALSE(t.nextGuideSlot());
    EXPECT_EQ(t.hour, 16);
    EXPECT_FALSE(t.nextGuideSlot());
    EXPECT_EQ(t.hour, 22);
    EXPECT_TRUE(t.nextGuideSlot());  // a new guide day
    expectTime(t, 2027, 1, 1, 4, 0);

    // 23:17 is past the 22:00 slot, so the step rolls to the next day's 04:00 but keeps the minute
    // 17; 2026 is no leap year, so 28 February is followed by 1 March.
    ProgrammeTime late = at(2026, 2, 28, 23, 17);  // past the last slot; minute kept
    EXPECT_TRUE(late.nextGuideSlot());
    expectTime(late, 2026, 3, 1, 4, 17);
}

TEST(Programme, NewProgrammeDefaults) {
    Programme p;
    EXPECT_TRUE(p.title.empty());
    EXPECT_EQ(p.extensionIndex, -1);
    EXPECT_EQ(p.channel, 0);
    EXPECT_FALSE(p.status.any());
    // compare returning 0 means the start equals a default-constructed ProgrammeTime.
    EXPECT_EQ(p.dateTimeStart.compare(ProgrammeTime()), 0);
}

// Whole days between start and stop are ignored: 19:00 to 20:00 on the next day gives 60, 23:30 to
// 01:00 wraps midnight to 90, and a stop one hour before the start still gives 60.
TEST(Programme, DurationIsTheTimeOfDayPartOfTheSpan) {
    struct Case {
        ProgrammeTime start, stop;
        int minutes;
    };
    const Case cases[] = {
        {at(2026, 12, 12, 19, 0), at(2026, 12, 12, 19, 54), 54},
        {at(2026, 12, 31, 23, 30), at(2027, 1, 1, 1, 0), 90},
        {at(2026, 12, 12, 19, 0), at(2026, 12, 13, 20, 0), 60},  // a day and an hour
        {at(2026, 12, 12, 19, 0), at(2026, 12, 12, 18, 0), 60},  // backwards: its magnitude
        {at(2026, 13, 0, 25, 99), at(2026, 12, 12, 19, 0), 0},   // nonsense, but no failure
    };
    for (const auto& c : cases) {
        Programme p;
        p.dateTimeStart.assign(c.start);
        p.dateTimeStop.assign(c.stop);
        // A minutes value of 0 marks the nonsense case, which only has to give a non-negative
        // result.
        if (c.minutes)
            EXPECT_EQ(p.durationMinutes(), c.minutes);
        else
            EXPECT_GE(p.durationMinutes(), 0);
    }
}

// With the kinds listed in this order, channel 0 is terrestrial, 1 CS analog, 2 CS digital and 3
// BS digital. On both CS kinds starts up to 5 minutes apart and lengths up to 6 minutes apart
// match (19:05 against 19:00, 66 against 60), while 6 and 7 minutes do not; terrestrial needs the
// same start minute but may differ in length; BS digital rejects a 5-minute shift; different
// channels and channels outside the table never match.
TEST(Programme, SameProgrammeOnCsAndTerrestrialChannels) {
    ChannelTable channels;
    makeChannels(channels, {kKindTerrestrial, kKindCsAnalog, kKindCsDigital, kKindBsDigital});
    struct Case {
        int channelA, channelB;
        ProgrammeTime startB;
        int lengthA, lengthB;
        bool same;
    };
    const ProgrammeTime t1900 = at(2026, 12, 12, 19, 0);
    const Case cases[] = {
        {1, 1, at(2026, 12, 12, 19, 5), 60, 66, true},
        {2, 2, at(2026, 12, 12, 19, 5), 60, 66, true},
        {1, 1, at(2026, 12, 12, 19, 6), 60, 66, false},
        {1, 1, at(2026, 12, 12, 19, 5), 60, 67, false},
        {1, 1, at(2026, 12, 12, 18, 55), 60, 60, true},
        {0, 0, at(2026, 12, 12, 19, 1), 60, 60, false},
        {0, 0, at(2026, 12, 12, 19, 0), 60, 30, true},
        {3, 3, at(2026, 12, 12, 19, 5), 60, 60, false},
        {1, 2, at(2026, 12, 12, 19, 0), 60, 60, false},  // other channel
        {7, 7, at(2026, 12, 12, 19, 0), 60, 60, false},  // beyond the channel table
        {-1, -1, at(2026, 12, 12, 19, 0), 60, 60, false},
    };
    for (const auto& c : cases) {
        auto a = programme(c.channelA, t1900, c.lengthA);
        auto b = programme(c.channelB, c.startB, c.lengthB);
        EXPECT_EQ(a->isSameProgramme(*b, channels), c.same)
            << c.channelA << " " << c.startB.minute << " " << c.lengthB;
    }
    // Across midnight and a month end the CS window still counts minutes.
    auto late = programme(1, at(2026, 11, 30, 23, 58), 30);
    auto early = programme(1, at(2026, 12, 1, 0, 3), 30);
    EXPECT_TRUE(late->isSameProgramme(*early, channels));
}

// Mode 0 keeps the cached title, genre text and subtitle, copies genre, channel, extension index,
// reserved flag and both times, leaves the episode number alone, sets timesFromTvGuide, and ORs
// the two mark sets together.
TEST(Programme, CopyFromTerrestrialKeepsTitleAndComment) {
    Programme cached;
    cached.title = "old";
    cached.comment = "kept";
    cached.genreText = "drama";
    cached.subtitle = "sub";
    cached.status.setValue(MarkRerun, true);
    auto page = programme(3, at(2026, 12, 12, 21, 0), 54, "new");
    page->genre = 4;
    page->genreText = "news";
    page->extensionIndex = 2;
    page->reserved = true;
    page->subtitle = "other";
    page->episodeNumber = 5;
    page->status.setValue(MarkNewSeries, true);
    cached.copyFrom(*page, 0);
    EXPECT_EQ(cached.title, "old");
    EXPECT_EQ(cached.comment, "kept");
    EXPECT_EQ(cached.genreText, "drama");
    EXPECT_EQ(cached.genre, 4);
    EXPECT_EQ(cached.channel, 3);
    EXPECT_EQ(cached.extensionIndex, 2);
    EXPECT_TRUE(cached.reserved);
    EXPECT_EQ(cached.subtitle, "sub");
    EXPECT_EQ(cached.episodeNumber, 0);
    EXPECT_TRUE(cached.timesFromTvGuide);
    EXPECT_EQ(cached.dateTimeStart.compare(page->dateTimeStart), 0);
    EXPECT_EQ(cached.dateTimeStop.compare(page->dateTimeStop), 0);
    EXPECT_TRUE(cached.status.value(MarkRerun));
    EXPECT_TRUE(cached.status.value(MarkNewSeries));

    // The comment is replaced only when the page brings a non-empty one; the earlier empty page
    // comment left "kept" in place.
    page->comment = "fresh";
    cached.copyFrom(*page, 0);
    EXPECT_EQ(cached.comment, "fresh");
}

// Mode 2 takes the page's texts and episode fields; the times are taken only while the cached ones
// are not flagged as coming from the TV guide, and that flag is left unchanged: confirmed keeps
// minute 0, unconfirmed takes minute 3.
TEST(Programme, CopyFromCsKeepsConfirmedTimes) {
    for (bool confirmed : {false, true}) {
        auto cached = programme(1, at(2026, 12, 12, 19, 0), 60, "terrestrial");
        cached->timesFromTvGuide = confirmed;
        auto page = programme(1, at(2026, 12, 12, 19, 3), 62, "cs");
        page->comment = "cs comment";
        page->subtitle = "sub";
        page->episodeNumber = 3;
        page->episodeCount = 12;
        page->genreText = "anime";
        cached->copyFrom(*page, 2);
        EXPECT_EQ(cached->title, page->title);
        EXPECT_EQ(cached->comment, "cs comment");
        EXPECT_EQ(cached->subtitle, "sub");
        EXPECT_EQ(cached->episodeNumber, 3);
        EXPECT_EQ(cached->episodeCount, 12);
        EXPECT_EQ(cached->genreText, "anime");
        EXPECT_EQ(cached->dateTimeStart.minute, confirmed ? 0 : 3);
        EXPECT_EQ(cached->timesFromTvGuide, confirmed);
    }
}

// Mode 3 changes nothing but the marks, which are ORed in; title, channel and start stay as
// cached.
TEST(Programme, CopyFromUnknownModeMergesOnlyMarks) {
    auto cached = programme(1, at(2026, 12, 12, 19, 0), 60, "a");
    auto page = programme(2, at(2026, 12, 13, 19, 0), 30, "b");
    page->status.setValue(MarkFinal, true);
    cached->copyFrom(*page, 3);
    EXPECT_EQ(cached->title, utf8ToSjisStrict("a"));
    EXPECT_EQ(cached->channel, 1);
    EXPECT_EQ(cached->dateTimeStart.day, 12);
    EXPECT_TRUE(cached->status.value(MarkFinal));
}

// Fills every stored field with awkward content: commas and ampersands in texts, a CR LF and a
// literal "&d&a&c" in the comment that must not be read back as escapes, an equals sign in the
// subtitle and a negative episode count.
TEST(Programme, RecordLineRoundTripsEveryStoredField) {
    Programme p;
    p.title = J("ドラマ,第1話 & 予告");
    p.genre = 7;
    p.genreText = J("ドラマ");
    p.channel = 12;
    p.dateTimeStart.setFields(2026, 12, 31, 23, 45);
    p.dateTimeStop.setFields(2027, 1, 1, 0, 50);
    p.comment = J("一行目\r\n二行目,&d&a&c");
    p.extensionIndex = 3;
    p.subtitle = "sub=title";
    p.episodeNumber = 11;
    p.episodeCount = -2;
    p.timesFromTvGuide = true;
    for (int m : {MarkExtended, MarkRerun, MarkFree}) p.status.setValue(m, true);
    p.reserved = true;  // not stored
    p.serialNo = 99;    // not stored

    SjisString line = p.toRecordLine();
    // The record is a single line, so line breaks inside values must be encoded.
    EXPECT_EQ(line.find_first_of("\r\n"), SjisString::npos);
    Programme back;
    back.fromRecordLine(line);
    EXPECT_EQ(back.title, p.title);
    EXPECT_EQ(back.genre, p.genre);
    EXPECT_EQ(back.genreText, p.genreText);
    EXPECT_EQ(back.channel, p.channel);
    EXPECT_EQ(back.dateTimeStart.compare(p.dateTimeStart), 0);
    EXPECT_EQ(back.dateTimeStop.compare(p.dateTimeStop), 0);
    EXPECT_EQ(back.comment, p.comment);
    EXPECT_EQ(back.extensionIndex, p.extensionIndex);
    EXPECT_EQ(back.subtitle, p.subtitle);
    EXPECT_EQ(back.episodeNumber, p.episodeNumber);
    EXPECT_EQ(back.episodeCount, p.episodeCount);
    EXPECT_EQ(back.timesFromTvGuide, p.timesFromTvGuide);
    EXPECT_TRUE(back.status.equals(p.status));
    // reserved and serialNo are not written, so the read-back programme keeps their defaults.
    EXPECT_FALSE(back.reserved);
    EXPECT_EQ(back.serialNo, 0);
}

TEST(Programme, RecordKeysInFileOrderWithNestedDates) {
    auto p = programme(2, at(2026, 12, 12, 9, 5), 25, "T");
    KeyedRecord record;
    p->writeTo(record);
    // The empty comment, subtitle and genre text are left out, leaving nine programme keys,
    // followed by one key per mark.
    ASSERT_EQ(record.count(), 9 + 13);  // empty texts are not written
    EXPECT_EQ(record[0], "Title=T");
    EXPECT_EQ(record[1], "Genre=0");
    EXPECT_EQ(record[2], "Channel=2");
    // A date is written as a nested record with Yer, Mon, Day, Hou and Min keys; the 25 minutes
    // from 9:05 give a stop of 9:30.
    EXPECT_EQ(record[3], "DateTimeStart=Yer=2026,Mon=12,Day=12,Hou=9,Min=5");
    EXPECT_EQ(record[4], "DateTimeStop=Yer=2026,Mon=12,Day=12,Hou=9,Min=30");
    EXPECT_EQ(record[5], "ExtensionIndex=-1");
    EXPECT_EQ(record[9], "Extended=0");
    // In the joined line the commas of the nested date are escaped as &c; "Title=T," (8) plus
    // "Genre=0," (8) plus "Channel=2," (10) puts the key at offset 26.
    EXPECT_EQ(p->toRecordLine().find("DateTimeStart=Yer=2026&cMon=12&c"), 26u);
}

// A lone LF and a lone CR each become CR LF, while an existing CR LF stays a single pair.
TEST(Programme, LoneLineBreaksAreStoredAsCrLf) {
    Programme p;
    p.comment = "a\nb\rc\r\nd";
    Programme back;
    back.fromRecordLine(p.toRecordLine());
    EXPECT_EQ(back.comment, "a\r\nb\r\nc\r\nd");
}

TEST(Programme, ReadingKeepsValuesOfMissingOrUnreadableKeys) {
    Programme p;
    p.title = "keep";
    p.episodeNumber = 4;
    p.channel = 9;
    p.dateTimeStart.setFields(2026, 1, 2, 3, 4);
    // Reading overwrites only fields whose key is present and readable: "four" is no number, title
    // and channel are absent, and "Junk" without an equals sign and "=1" with an empty key are
    // passed over without failing.
    p.fromRecordLine("TalkNo=four,Genre=5,DateTimeStart=Mon=7&cDay=x,genre=6,Junk,=1");
    EXPECT_EQ(p.title, "keep");
    EXPECT_EQ(p.episodeNumber, 4);
    EXPECT_EQ(p.channel, 9);
    EXPECT_EQ(p.genre, 5);  // the first line of a key wins
    // Inside the nested date only Mon=7 is readable; Day=x and the absent keys leave 2, 3 and 4 in
    // place.
    expectTime(p.dateTimeStart, 2026, 7, 2, 3, 4);
}

// Start decides first and channel only breaks ties, with length playing no part: a on channel 5
// follows b on channel 2 at the same 19:00 start, yet precedes c on channel 1 because c starts at
// 19:30.
TEST(Programme, CompareByStartThenChannel) {
    auto a = programme(5, at(2026, 12, 12, 19, 0), 30);
    auto b = programme(2, at(2026, 12, 12, 19, 0), 60);
    auto c = programme(1, at(2026, 12, 12, 19, 30), 30);
    EXPECT_GT(Programme::compareByStartAndChannel(*a, *b), 0);
    EXPECT_LT(Programme::compareByStartAndChannel(*b, *a), 0);
    EXPECT_LT(Programme::compareByStartAndChannel(*a, *c), 0);
    EXPECT_EQ(Programme::compareByStartAndChannel(*a, *a), 0);
}

// The page holds a CS duplicate 5 minutes later, a programme that stopped at 18:59 and one that
// stops exactly at now, 19:00; only the first CS programme and the one ending now survive, since a
// stop equal to now is not yet ended.
TEST(ProgrammeList, MergeUniqueKeepsTheFirstAndDropsEnded) {
    ChannelTable channels;
    makeChannels(channels, {kKindTerrestrial, kKindCsAnalog});
    const ProgrammeTime now = at(2026, 12, 12, 19, 0);
    ProgrammeList page;
    page.add(programme(1, at(2026, 12, 12, 19, 0), 5, "first"));
    page.add(programme(1, at(2026, 12, 12, 19, 5), 5, "second"));  // same CS programme
    page.add(programme(0, at(2026, 12, 12, 18, 0), 59, "ended"));
    page.add(programme(0, at(2026, 12, 12, 18, 0), 60, "ends now"));
    int marked = 0;
    ProgrammeList items;
    // The hook runs once for each programme added, which lets the test count additions and see
    // that its change stays on the stored copy.
    items.markReservedProgramme = [&](Programme& p) {
        ++marked;
        p.reserved = true;
    };
    items.mergeUnique(page, now, channels);
    ASSERT_EQ(items.count(), 2);
    EXPECT_EQ(items.item(0).title, "first");
    EXPECT_EQ(items.item(1).title, utf8ToSjisStrict("ends now"));
    EXPECT_EQ(marked, 2);
    EXPECT_TRUE(items.item(0).reserved);
    // mergeUnique adds copies, so the source list is not emptied.
    EXPECT_EQ(page.count(), 4);  // the source keeps its programmes
    // Merging the list into itself finds every programme already present and adds nothing.
    items.mergeUnique(items, now, channels);
    EXPECT_EQ(items.count(), 2);
}

// What mergeUnique did before it looked programmes up by start: every programme of the
// list asked about each incoming one.
void mergeByScan(ProgrammeList& items, const ProgrammeList& source, const FieldDateTime& now,
                 const ChannelTable& channels) {
    // Each incoming programme that has not ended is checked against every programme already in
    // items, including those added earlier in this same loop, and a copy is appended only when
    // none matches; markReservedProgramme is not called here.
    for (int i = 0; i < source.count(); ++i) {
        const Programme& incoming = source.item(i);
        // A stop equal to now compares 0 and is kept, as in mergeUnique.
        if (incoming.dateTimeStop.compare(now) < 0) continue;
        bool known = false;
        for (int j = 0; j < items.count() && !known; ++j)
            known = items.item(j).isSameProgramme(incoming, channels);
        if (known) continue;
        auto copy = std::make_unique<Programme>();
        copy->assign(incoming);
        items.add(std::move(copy));
    }
}

std::vector<std::string> titles(const ProgrammeList& list) {
    std::vector<std::string> out;
    // Titles are converted to UTF-8 so the two lists compare as ordinary strings, order included.
    for (int i = 0; i < list.count(); ++i) out.push_back(sjisToUtf8(list.item(i).title));
    return out;
}

// mergeUnique must keep exactly the programmes mergeByScan keeps, in the same order, for each case
// below; the cases sit on the borders of the CS window, the same-minute rule, midnight and year
// end, channels outside the table, the ended rule and fields out of range.
TEST(ProgrammeList, MergeUniqueKeepsWhatTheWholeListScanKept) {
    ChannelTable channels;
    makeChannels(channels, {kKindTerrestrial, kKindCsAnalog, kKindCsDigital, kKindBsDigital});
    const ProgrammeTime now = at(2026, 12, 12, 19, 0);
    struct Row {
        int channel;
        ProgrammeTime start;
        int minutes;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"CS starts five minutes apart",
         {{1, at(2026, 12, 12, 20, 0), 30},
          {1, at(2026, 12, 12, 20, 5), 30},
          {1, at(2026, 12, 12, 20, 6), 30},
          {1, at(2026, 12, 12, 19, 55), 30},
          {1, at(2026, 12, 12, 19, 54), 30}}},
        {"CS lengths six and seven minutes apart",
         {{2, at(2026, 12, 12, 20, 0), 30},
          {2, at(2026, 12, 12, 20, 2), 36},
          {2, at(2026, 12, 12, 20, 3), 37},
          {2, at(2026, 12, 12, 20, 1), 24}}},
        {"terrestrial and BS: the same minute only",
         {{0, at(2026, 12, 12, 21, 0), 30},
          {0, at(2026, 12, 12, 21, 0), 45},
          {0, at(2026, 12, 12, 21, 1), 30},
          {3, at(2026, 12, 12, 21, 0), 30},
          {3, at(2026, 12, 12, 21, 0), 5}}},
        {"across midnight and the year's end",
         {{1, at(2026, 12, 31, 23, 58), 30},
          {1, at(2027, 1, 1, 0, 2), 30},
          {1, at(2027, 1, 1, 0, 4), 30},
          {1, at(2026, 12, 31, 23, 55), 30}}},
        {"channels outside the table are never the same",
         {{-1, at(2026, 12, 12, 20, 0), 30},
          {-1, at(2026, 12, 12, 20, 0), 30},
          {4, at(2026, 12, 12, 20, 0), 30},
          {4, at(2026, 12, 12, 20, 0), 30}}},
        {"the same times on other channels",
         {{1, at(2026, 12, 12, 22, 0), 30},
          {2, at(2026, 12, 12, 22, 0), 30},
          {0, at(2026, 12, 12, 22, 0), 30}}},
        {"ended programmes and one ending now",
         {{1, at(2026, 12, 12, 18, 0), 59},
          {1, at(2026, 12, 12, 18, 0), 60},
          {1, at(2026, 12, 12, 18, 2), 58}}},
        {"fields out of range",
         {{1, at(2026, 12, 12, 25, 75), 30},
          {1, at(2026, 12, 12, 25, 75), 30},
          {1, at(2026, 12, 12, 26, 18), 30},
          {0, at(2026, 13, 0, 0, 0), 30},
          {0, at(2026, 13, 0, 0, 0), 10}}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // And a crowd of overlapping rows on every kind of channel.
    std::mt19937 random(11);
    Case crowd{"a crowd of overlapping rows", {}};
    // 600 rows start between 18:50 and 21:49, last 1 to 40 minutes and use channels 0 to 4, where
    // 4 lies outside the table; every 50th row is shifted down by 2, giving channels from -2 to 2,
    // and rows ending before 19:00 exercise the ended rule.
    for (int i = 0; i < 600; ++i) {
        ProgrammeTime start = at(2026, 12, 12, 18, 50);
        start.incMinutes(static_cast<int>(random() % 180));
        crowd.rows.push_back({static_cast<int>(random() % 5) - (i % 50 == 0 ? 2 : 0), start,
                              1 + static_cast<int>(random() % 40)});
    }
    all.push_back(crowd);

    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        ProgrammeList sheet;
        for (size_t i = 0; i < c.rows.size(); ++i)
            sheet.add(programme(c.rows[i].channel, c.rows[i].start, c.rows[i].minutes,
                                "row " + std::to_string(i)));
        ProgrammeList expected;
        mergeByScan(expected, sheet, now, channels);
        // Guards against a case that keeps nothing and would pass without testing anything.
        ASSERT_GT(expected.count(), 0);

        // Whole, as one call.
        ProgrammeList whole;
        whole.mergeUnique(sheet, now, channels);
        EXPECT_EQ(titles(whole), titles(expected));
        // Row by row, as the readers merge, and again after the list was emptied.
        ProgrammeList rows;
        // The second round after clear checks that emptying the list also forgets its programmes
        // for matching; otherwise later rows would be dropped as duplicates.
        for (int round = 0; round < 2; ++round) {
            rows.clear();
            for (int i = 0; i < sheet.count(); ++i) {
                ProgrammeList one;
                // A zero-length programme is added and then given the sheet row's values by
                // assign, so each call merges one row.
                one.add(programme(0, now, 0));
                one.item(0).assign(sheet.item(i));
                rows.mergeUnique(one, now, channels);
            }
            EXPECT_EQ(titles(rows), titles(expected));
        }
        // Into a list that holds programmes added by other means.
        ProgrammeList held, heldExpected;
        // The first half of the sheet goes into both lists with add, bypassing mergeUnique, so the
        // merge must also find programmes it did not add itself.
        for (int i = 0; i < sheet.count() / 2; ++i) {
            held.add(programme(0, now, 0));
            held.item(i).assign(sheet.item(i));
            heldExpected.add(programme(0, now, 0));
            heldExpected.item(i).assign(sheet.item(i));
        }
        held.mergeUnique(sheet, now, channels);
        mergeByScan(heldExpected, sheet, now, channels);
        EXPECT_EQ(titles(held), titles(heldExpected));
    }
}

}  // namespace
