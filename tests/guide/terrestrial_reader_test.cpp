// The terrestrial guide reader against the emulated "ON TV JAPAN".

#include "guide/terrestrial_reader.h"

#include <gtest/gtest.h>

#include <set>

#include "reader_rig.h"
#include "records/recorder_models.h"

namespace {

// Removes every CR and LF byte. The expected comment from the sim can then be compared with what
// the reader stores, since the reader drops line breaks from comments.
SjisString withoutBreaks(const SjisString& text) {
    SjisString out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// Returns the position of a genre name in guideGenreNames(). A name not in the table gives 10,
// which is what this test expects the reader to store for a genre outside the table.
int genreIndex(const SjisString& genre) {
    const auto& table = guideGenreNames();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == genre) return static_cast<int>(i);
    return 10;
}

// rig_ is declared before reader_, so the rig exists when reader_ is built from rig_.links().
// SetUp only fills the channel table and wires the reader. Groups are built later, in start(), so
// a test can still edit the table between the two (hide a channel, change a code).
class TerrestrialTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.sim.addTvGuideChannels(rig_.channels, "0013");
        rig_.wire(reader_);
    }
    // The steps run in this order: set the 04:00 end bound `days` guide days ahead, build the
    // groups from the table as it stands now, then place the position at today's first slot.
    void start(int days) {
        reader_.setEndBound(days);
        reader_.buildChannelList();
        reader_.startFromToday();
    }
    ReaderRig rig_;
    TerrestrialReader reader_{rig_.links()};
};

// Two days, four slots a day and two groups make the 16 pages. The expected layout below assumes
// the reader reads both groups of a slot before it moves to the next slot, and all four slots of a
// day before the next day.
TEST_F(TerrestrialTest, ReadsEveryPageOfTheDaysIntoTheProgrammesServed) {
    // A hidden channel, and a station the table does not know.
    rig_.channels.item(rig_.channelOfCode("0006")).visible = 0;
    rig_.channels.item(rig_.channelOfCode("0012")).guideCode = 9999;
    start(2);
    ASSERT_EQ(reader_.groups().count(), 2);
    // Steps the reader until the sixteenth page has been handed to rig_.pages.
    ASSERT_TRUE(rig_.drive(reader_, [&] { return rig_.pages.size() == 16; }));

    int crossMidnight = 0, afterMidnight = 0, across0400 = 0, extended = 0, icons = 0;
    std::set<int> flagged;  // channels whose programmes carry the extension mark
    // Page k belongs to day k/8, to slot GuideSlotHours[k/2%4] and to group page k%2+1. For
    // example, k = 11 is day 1, slot index 1, page 2.
    for (size_t k = 0; k < rig_.pages.size(); ++k) {
        const int day = static_cast<int>(k / 8);
        const int page = static_cast<int>(k % 2) + 1;
        const DateTime slot{2006, 12, 6 + day, GuideSlotHours[k / 2 % 4], 0, 0};
        SCOPED_TRACE(formatShortDateTime(slot) + " page " + std::to_string(page));
        if (k % 8 == 0) flagged.clear();  // a new guide day starts clear

        // The expected list is the sim's grid for this page, without programmes whose station has
        // no channel or whose channel is hidden. So the programmes of the hidden 0006 channel must
        // be missing from what the reader delivers.
        std::vector<GuideSimProgramme> want;
        for (GuideSimProgramme& p : rig_.sim.gridProgrammes("0013", page, slot)) {
            int channel = rig_.channelOfCode(p.station.code);
            if (channel >= 0 && rig_.channels.item(channel).visible) want.push_back(std::move(p));
        }
        const ProgrammeList& got = *rig_.pages[k].items;
        // The counts must agree so that the index-by-index comparison below pairs the same
        // programmes. This means the reader also keeps the grid's order.
        ASSERT_EQ(got.count(), static_cast<int>(want.size()));
        for (int i = 0; i < got.count(); ++i) {
            const Programme& g = got.item(i);
            const GuideSimProgramme& w = want[static_cast<size_t>(i)];
            const int channel = rig_.channelOfCode(w.station.code);
            EXPECT_EQ(g.title, w.title);
            EXPECT_EQ(g.dateTimeStart.toDateTime(), w.start);
            EXPECT_EQ(g.dateTimeStop.toDateTime(), w.stop);
            EXPECT_EQ(g.channel, channel);
            EXPECT_EQ(g.genreText, w.genre);
            EXPECT_EQ(g.genre, genreIndex(w.genre));
            EXPECT_EQ(g.comment, withoutBreaks(w.comment));
            // Programmes read from the grid never point at an extension entry.
            EXPECT_EQ(g.extensionIndex, -1);
            // Marks 1 to 11 follow bits 1 to 11 of the sim's icon mask; bit 0 is not checked. For
            // example, a mask of 6 sets marks 1 and 2 only.
            for (int mark = 1; mark <= 11; ++mark)
                EXPECT_EQ(g.status.value(mark), (w.icons >> mark & 1) != 0) << "mark " << mark;
            // Once a channel has had a programme with the extension mark, every later programme of
            // that channel in the same guide day must carry MarkExtended. It does not matter
            // whether that later programme was flagged itself. The set is cleared at each new day.
            if (w.extension) flagged.insert(channel);
            EXPECT_EQ(g.status.value(MarkExtended), flagged.count(channel) == 1);
            EXPECT_FALSE(g.status.value(MarkFree));

            // These counters only prove that the served data really contains the hard cases, so
            // the checks above were exercised. afterMidnight counts programmes on a 22:00 page
            // that start on the next calendar day.
            crossMidnight += w.start.day != w.stop.day;
            afterMidnight += slot.hour == 22 && w.start.day != slot.day;
            // Counts programmes that begin in the 03 hour and end after 04:00, for example
            // 03:30-04:10. These cross the boundary between guide days.
            across0400 += w.start.hour == 3 && w.stop.hour == 4 && w.stop.minute > 0;
            extended += g.status.value(MarkExtended);
            icons += w.icons != 0;
        }
    }
    // The days served hold what the reader must get right.
    EXPECT_GT(crossMidnight, 0);
    EXPECT_GT(afterMidnight, 0);
    EXPECT_GT(across0400, 0);
    EXPECT_GT(extended, 0);
    EXPECT_GT(icons, 0);

    // One request per group and slot, and no more once the bound is reached.
    EXPECT_EQ(rig_.requests(), 16u);
    // After the last slot of the second guide day, the position rests at 04:00 two days after the
    // first. That is the bound set by start(2).
    EXPECT_EQ(reader_.position().toDateTime(), (DateTime{2006, 12, 8, 4, 0, 0}));
    // Five more steps and 50 ms of loop time give any stray request the chance to reach the sim
    // before the count is checked again.
    for (int i = 0; i < 5; ++i) reader_.step();
    rig_.loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(rig_.requests(), 16u);
    // Each delivered page writes one "received" message, and none of them is an error.
    EXPECT_EQ(rig_.count(J("ON TV JAPANのデータを受信")), 16);
    EXPECT_EQ(rig_.errors, 0);
}

TEST_F(TerrestrialTest, AFailedPageIsAskedForAgainAfterAPause) {
    rig_.sim.stop();
    start(1);
    // With the sim stopped, every request fails. Three failures, each one after its pause, are
    // enough to show the reader keeps retrying.
    ASSERT_TRUE(rig_.drive(reader_, [&] { return rig_.errors >= 3; }));
    EXPECT_EQ(rig_.count(J("ON TV JAPANのデータ受信に失敗")), rig_.errors);
    EXPECT_TRUE(rig_.pages.empty());
    // Failures move neither the group nor the position, so the retry asks for the same first page.
    EXPECT_EQ(reader_.groupIndex(), 0);
    EXPECT_EQ(reader_.position().toDateTime(), (DateTime{2006, 12, 6, 4, 0, 0}));

    rig_.sim.start();  // back on the same port
    ASSERT_TRUE(rig_.drive(reader_, [&] { return rig_.pages.size() == 1; }));
    // The first request the restarted server records is group 0 at 04:00 of the first day. After
    // it succeeds, the group index moves on to 1.
    EXPECT_EQ(rig_.sim.server()->requests().front().query,
              tvGuideQuery("0013", 0, ProgrammeTime(2006, 12, 6, 4, 0)));
    EXPECT_GT(rig_.pages[0].items->count(), 0);
    EXPECT_EQ(reader_.groupIndex(), 1);
}

TEST_F(TerrestrialTest, AnIncompletePageIsAskedForAgainAfterAPause) {
    rig_.sim.setTruncate(true);
    start(1);
    // One step sends the request, and the truncated page arrives. The reader is then expected to
    // neither wait for the network nor hold a parse in progress.
    reader_.step();
    SjisString received = J("ON TV JAPANのデータを受信");
    ASSERT_TRUE(rig_.wait([&] { return rig_.count(received) == 1; }));
    EXPECT_FALSE(reader_.waiting());
    EXPECT_EQ(reader_.parseState(), 0);

    // Counting the step that made the request, these are kFirstMs/kTickMs steps with no new
    // request. For example, with a pause of ten ticks, nine more steps stay silent and the tenth
    // (the step after the loop) asks again.
    for (int i = 1; i < SiteBackoff::kFirstMs / SiteBackoff::kTickMs; ++i) reader_.step();
    rig_.loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(rig_.requests(), 1u);
    reader_.step();
    ASSERT_TRUE(rig_.wait([&] { return rig_.requests() == 2; }));

    rig_.sim.setTruncate(false);
    ASSERT_TRUE(rig_.drive(reader_, [&] { return rig_.pages.size() == 1; }));
    const auto requests = rig_.sim.server()->requests();
    // Every retry asks for the same page instead of moving on, and the full page is then delivered
    // without counting as an error.
    for (const HttpRequest& r : requests) EXPECT_EQ(r.query, requests.front().query);
    EXPECT_EQ(rig_.errors, 0);
    EXPECT_EQ(rig_.pages[0].items->count(),
              static_cast<int>(rig_.sim.gridProgrammes("0013", 1, {2006, 12, 6, 4, 0, 0}).size()));
}

TEST_F(TerrestrialTest, ACancelledPageIsDroppedAndAskedForAgain) {
    start(1);
    reader_.step();
    ASSERT_TRUE(reader_.waiting());
    // Cancelling ends the wait and leaves no parse running. The next step clears the cancel flag
    // and starts the same page over.
    reader_.cancel();
    ASSERT_TRUE(rig_.wait([&] { return !reader_.waiting(); }));
    EXPECT_EQ(reader_.parseState(), 0);
    reader_.step();  // clears the cancel
    EXPECT_FALSE(reader_.cancelRequested());
    ASSERT_TRUE(rig_.drive(reader_, [&] { return rig_.pages.size() == 1; }));
    const auto requests = rig_.sim.server()->requests();
    // Exactly two requests are made: the cancelled one and its repeat, with the same query.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].query, requests[0].query);
}

// With start(3), the loaded position may only move forward to a later slot. A time between slots
// falls back to its slot: 13:25 becomes 10:00. A time before 04:00 belongs to the previous guide
// day's 22:00 slot. An earlier time, or text that cannot be read, leaves the position as it was.
TEST_F(TerrestrialTest, StoredPositionOnlyMovesForward) {
    start(3);
    struct Case {
        std::string stored;
        DateTime want;
    } cases[] = {
        {"2006/12/07 16:00:00", {2006, 12, 7, 16, 0, 0}},
        {"2006/12/05 10:00:00", {2006, 12, 7, 16, 0, 0}},  // earlier: kept
        {"2006/12/08 13:25:00", {2006, 12, 8, 10, 0, 0}},  // back to its slot
        {"2006/12/09 02:00:00", {2006, 12, 8, 22, 0, 0}},  // before 04:00: the night slot
        {"kaputt", {2006, 12, 8, 22, 0, 0}},
    };
    // The cases are applied one after another to the same reader, so each one starts from the
    // position the previous case left. loadState reports success even for unreadable text.
    for (const Case& c : cases) {
        KeyedRecord state;
        state.add("GetDateTimeTvGuide=" + c.stored);
        EXPECT_TRUE(reader_.loadState(state));
        EXPECT_EQ(reader_.position().toDateTime(), c.want) << c.stored;
    }
    // Saving writes a single key=value line with the position in the same form the loader reads.
    KeyedRecord saved;
    EXPECT_TRUE(reader_.saveState(saved));
    EXPECT_EQ(saved.lines, (std::vector<SjisString>{"GetDateTimeTvGuide=2006/12/08 22:00:00"}));
}

// This test bypasses the network. preparePage sets the slot, pageReceived hands over the HTML, and
// parseStep is called until the page is delivered.
TEST_F(TerrestrialTest, ProgrammesOfAPageAreCapped) {
    const int cap = GuideReader::kMaxProgrammesPerPage;
    // A grid of `cells` one-hour programmes of station 0006.
    auto grid = [](int cells) {
        SjisString html = J("<html><!--####################番組表/ここから####################-->");
        for (int i = 0; i < cells; ++i)
            html += "<TD class=\"pg\"><a title=\"" + J("22:00-23:00 ドラマ/国内") +
                    "\" href=\"detail.php?hsid=2006120622000006001\">" + J("番組") +
                    std::to_string(i) + "</a></TD>";
        return html + J("#########番組表/ここまで##########</html>");
    };
    struct Case {
        int cells;
        int want;
        std::string note;  // after the site's name, empty: none
    } cases[] = {
        {cap, cap, ""},
        {cap + 300, cap, "：番組が多すぎるため300件を省略"},
    };
    // With exactly cap cells, all of them are kept and there is no note. With cap+300, the first
    // cap cells are kept in order and one message reports the 300 cells that were left out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        rig_.pages.clear();
        rig_.messages.clear();
        reader_.preparePage(ProgrammeTime(2006, 12, 6, 22, 0));
        reader_.pageReceived(grid(c.cells));
        // The limit of 4*cells+10 steps only stops a parser that never finishes. The loop normally
        // ends as soon as the page is delivered.
        for (int i = 0; i < 4 * c.cells + 10 && rig_.pages.empty(); ++i) reader_.parseStep();
        ASSERT_EQ(rig_.pages.size(), 1u);
        const ProgrammeList& got = *rig_.pages[0].items;
        ASSERT_EQ(got.count(), c.want);
        EXPECT_EQ(got.item(0).title, J("番組0"));
        EXPECT_EQ(got.item(got.count() - 1).title, J("番組") + std::to_string(c.want - 1));
        int notes = 0;
        for (const SjisString& m : rig_.messages)
            notes += m.find(J("多すぎるため")) != SjisString::npos;
        EXPECT_EQ(notes, c.note.empty() ? 0 : 1);
        if (!c.note.empty()) {
            // The note is the site's name followed directly by the text from the case.
            EXPECT_EQ(rig_.count(reader_.siteName() + J(c.note)), 1);
        }
    }
}

// The slot hour decides the date of a cell's times. On the 22:00 slot, 00:30 belongs to the next
// day. On the 04:00 slot, 03:30 stays on the same day, before the slot. Times that are not digits,
// hour 24, and a cell without a link are all rejected. The station code 0004 is taken from the
// link's hsid value.
TEST(GuideCell, TimesGenreAndStation) {
    const SjisString link = "href=\"detail.php?hsid=2006120622000004001\"";
    auto cell = [&](const std::string& titleAttr, const std::string& rest = "") {
        return " class=\"pg\"><a title=\"" + J(titleAttr) + "\" " + link + ">" + J("番組") +
               "</a>" + J(rest);
    };
    struct Case {
        std::string name;
        SjisString cell;
        int slotHour;
        bool ok;
        DateTime start, stop;
        int genre;
    } cases[] = {
        {"23:30-00:30 on 22:00",
         cell("23:30-00:30 ドラマ/国内"),
         22,
         true,
         {2006, 12, 6, 23, 30, 0},
         {2006, 12, 7, 0, 30, 0},
         2},
        {"00:30-01:00 on 22:00",
         cell("00:30-01:00 スポーツ/野球"),
         22,
         true,
         {2006, 12, 7, 0, 30, 0},
         {2006, 12, 7, 1, 0, 0},
         4},
        {"03:30-05:00 on 04:00",
         cell("03:30-05:00 ニュース/報道"),
         4,
         true,
         {2006, 12, 6, 3, 30, 0},
         {2006, 12, 6, 5, 0, 0},
         10},
        {"21:00-23:00 on 22:00",
         cell("21:00-23:00 なし"),
         22,
         true,
         {2006, 12, 6, 21, 0, 0},
         {2006, 12, 6, 23, 0, 0},
         10},
        {"not times", cell("2x:00-23:00 ドラマ/国内"), 22, false, {}, {}, 0},
        {"hour 24", cell("24:00-25:00 ドラマ/国内"), 22, false, {}, {}, 0},
        {"no link",
         " class=\"pg\"><a title=\"" + J("10:00-11:00 映画/洋画") + "\">x</a>",
         10,
         false,
         {},
         {},
         0},
    };
    // Rejected cases have no times to compare, so the loop only checks that they fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideCell out;
        bool ok = parseGuideCell(c.cell, ProgrammeTime(2006, 12, 6, c.slotHour, 0), out);
        ASSERT_EQ(ok, c.ok);
        if (!ok) continue;
        EXPECT_EQ(out.dateTimeStart.toDateTime(), c.start);
        EXPECT_EQ(out.dateTimeStop.toDateTime(), c.stop);
        EXPECT_EQ(out.genre, c.genre);
        EXPECT_EQ(out.stationCode, "0004");
        EXPECT_EQ(out.title, J("番組"));
    }
}

// On a 22:00 page, hours after midnight move to the next day. On a 04:00 page, late-evening hours
// move to the previous day. A stop earlier than its start rolls over a day, including across month
// and year ends. A start equal to its stop is not a programme.
TEST(GuideCell, TimesAroundTheSlotMidnightMonthAndYearEnds) {
    auto cell = [](const std::string& times) {
        return " class=\"pg\"><a title=\"" + times + " " + J("ドラマ/国内") +
               "\" href=\"detail.php?hsid=2006120622000004001\">" + J("番組") + "</a>";
    };
    struct Case {
        std::string times;
        DateTime page;  // the slot of the page the cell is on
        bool ok;
        DateTime start, stop;
    } cases[] = {
        // Begins before the slot and ends after midnight.
        {"21:00-00:30",
         {2006, 12, 6, 22, 0, 0},
         true,
         {2006, 12, 6, 21, 0, 0},
         {2006, 12, 7, 0, 30, 0}},
        {"23:00-05:00",
         {2006, 12, 7, 4, 0, 0},
         true,
         {2006, 12, 6, 23, 0, 0},
         {2006, 12, 7, 5, 0, 0}},
        {"23:00-04:30",
         {2006, 12, 7, 4, 0, 0},
         true,
         {2006, 12, 6, 23, 0, 0},
         {2006, 12, 7, 4, 30, 0}},
        {"03:00-04:10",
         {2006, 12, 7, 4, 0, 0},
         true,
         {2006, 12, 7, 3, 0, 0},
         {2006, 12, 7, 4, 10, 0}},
        {"21:00-23:59",
         {2006, 12, 6, 22, 0, 0},
         true,
         {2006, 12, 6, 21, 0, 0},
         {2006, 12, 6, 23, 59, 0}},
        {"23:59-00:00",
         {2006, 12, 6, 22, 0, 0},
         true,
         {2006, 12, 6, 23, 59, 0},
         {2006, 12, 7, 0, 0, 0}},
        {"00:00-00:30",
         {2006, 12, 6, 22, 0, 0},
         true,
         {2006, 12, 7, 0, 0, 0},
         {2006, 12, 7, 0, 30, 0}},
        // Month and year ends.
        {"21:00-00:30",
         {2006, 11, 30, 22, 0, 0},
         true,
         {2006, 11, 30, 21, 0, 0},
         {2006, 12, 1, 0, 30, 0}},
        {"23:00-05:00",
         {2006, 12, 1, 4, 0, 0},
         true,
         {2006, 11, 30, 23, 0, 0},
         {2006, 12, 1, 5, 0, 0}},
        {"21:00-00:30",
         {2006, 12, 31, 22, 0, 0},
         true,
         {2006, 12, 31, 21, 0, 0},
         {2007, 1, 1, 0, 30, 0}},
        {"01:00-02:00",
         {2006, 12, 31, 22, 0, 0},
         true,
         {2007, 1, 1, 1, 0, 0},
         {2007, 1, 1, 2, 0, 0}},
        {"23:00-05:00",
         {2007, 1, 1, 4, 0, 0},
         true,
         {2006, 12, 31, 23, 0, 0},
         {2007, 1, 1, 5, 0, 0}},
        {"22:30-04:30",
         {2007, 3, 1, 4, 0, 0},
         true,
         {2007, 2, 28, 22, 30, 0},
         {2007, 3, 1, 4, 30, 0}},
        // No length: not a programme.
        {"22:00-22:00", {2006, 12, 6, 22, 0, 0}, false, {}, {}},
        {"04:00-04:00", {2006, 12, 7, 4, 0, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times + " on " + formatShortDateTime(c.page));
        GuideCell out;
        ProgrammeTime page;
        // Each page time is set from the case's DateTime, so a slot can be given on any date,
        // including month and year ends.
        page.setDateTime(c.page);
        bool ok = parseGuideCell(cell(c.times), page, out);
        ASSERT_EQ(ok, c.ok);
        if (!ok) continue;
        EXPECT_EQ(out.dateTimeStart.toDateTime(), c.start);
        EXPECT_EQ(out.dateTimeStop.toDateTime(), c.stop);
    }
}

// An href without the detail form gives its whole value as the station code. genreText keeps only
// the part of the genre before the slash.
TEST(GuideCell, CommentAndShortLink) {
    // The comment loses its line breaks; a short link gives what it has.
    GuideCell out;
    SjisString text = " title=\"" + J("10:00-11:00 映画/洋画") +
                      "\" href=\"ab12\">T</a><span class=\"style_corner\">" +
                      J("一行目\r\n二行目") + "</span>";
    ASSERT_TRUE(parseGuideCell(text, ProgrammeTime(2006, 12, 6, 10, 0), out));
    EXPECT_EQ(out.comment, J("一行目二行目"));
    EXPECT_EQ(out.stationCode, "ab12");
    EXPECT_EQ(out.genreText, J("映画"));
    EXPECT_EQ(out.genre, 0);
}

}  // namespace
