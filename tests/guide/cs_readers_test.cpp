// The CS guide readers against the emulated SKY PerfecTV and SKY PerfecTV 110.

#include "guide/cs_readers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "reader_rig.h"

namespace {

// What differs between the two CS guides.
struct Site {
    // The name is used only in SCOPED_TRACE. analog picks the sheet layout and which simulator
    // channels and programmes apply.
    const char* name;
    bool analog;
    std::function<std::unique_ptr<CsReader>(const GuideReaderLinks&)> make;
};

// Each test runs once for each of the two sites through this table.
const Site kSites[] = {
    {"CS analogue", true,
     [](const GuideReaderLinks& l) { return std::make_unique<CsAnalogReader>(l); }},
    {"CS digital", false,
     [](const GuideReaderLinks& l) { return std::make_unique<CsDigitalReader>(l); }},
};

class CsRig : public ReaderRig {
public:
    // The clock is fixed at 04:00 on 2006-12-24, the start of that guide day. Channel 0 is a BS
    // decoy with the number of the first CS channel, so the reader has to match by kind as well as
    // by number. The CS channels start at index 1.
    explicit CsRig(const Site& site) : site_(site) {
        now = FieldDateTime(2006, 12, 24, 4, 0);
        // A channel of another kind with the number of the first CS channel comes first.
        Channel& other = channels.add();
        other.name = "BS";
        other.mode = kKindBsDigital;
        other.sourceNumber = site.analog ? 300 : 800;
        other.useTvGuide = 1;
        other.visible = 1;
        if (site.analog)
            sim.addCsAnalogChannels(channels);
        else
            sim.addCsDigitalChannels(channels);
        // The reader is built from the rig's links, and wire connects its events to the rig's
        // pages, messages and error counts.
        reader = site.make(links());
        wire(*reader);
    }
    // The end bound must be set before the channel list is built and the reader placed at today.
    void start(int days) {
        reader->setEndBound(days);
        reader->buildChannelList();
        reader->startFromToday();
    }
    std::vector<GuideSimProgramme> truth(int channelNumber, const DateTime& day) const {
        return site_.analog ? sim.csAnalogProgrammes(channelNumber, day)
                            : sim.csDigitalProgrammes(channelNumber, day);
    }
    SjisString message(const char* tail) const { return reader->siteName() + J(tail); }

    std::unique_ptr<CsReader> reader;

private:
    // This refers to an entry of kSites, which outlives every rig.
    const Site& site_;
};

// One programme the reader must report.
struct Expected {
    SjisString title, comment;
    DateTime start, stop;
    int episodeNumber = 0, episodeCount = 0;
    bool free = false;
};

// Off-air rows are left out. A free programme is only expected on the analogue site, and there it
// keeps its base title. Any other programme with no episodes keeps its full title.
std::vector<Expected> expect(const std::vector<GuideSimProgramme>& served, bool analog) {
    std::vector<Expected> out;
    for (const GuideSimProgramme& p : served) {
        if (p.offAir) continue;
        bool free = analog && p.free;
        SjisString title = free ? p.baseTitle : p.title;
        if (p.episodes.size() >= 2) {
            // A row with several episodes is split evenly by whole minutes. For example,
            // 19:00–20:00 with three episodes gives 20 minutes each: 19:00–19:20, 19:20–19:40 and
            // 19:40–20:00. With 61 minutes and two episodes, the share is 30 and the last piece
            // ends at 20:00, not 20:01.
            long long share = (p.stop.dayNumber() * 1440 + p.stop.hour * 60 + p.stop.minute -
                               (p.start.dayNumber() * 1440 + p.start.hour * 60 + p.start.minute)) /
                              static_cast<long long>(p.episodes.size());
            ProgrammeTime start;
            start.setDateTime(p.start);
            for (size_t k = 0; k < p.episodes.size(); ++k) {
                ProgrammeTime stop = start;
                stop.incMinutes(static_cast<int>(share));
                // Each piece takes the base title, and its comment is its own episode line, then
                // CRLF, then the rest of the comment.
                out.push_back({p.baseTitle, p.episodeLines[k] + "\r\n" + p.commentRest,
                               start.toDateTime(), stop.toDateTime(), p.episodes[k], p.episodeTotal,
                               free});
                start = stop;
            }
        } else if (p.episodes.size() == 1) {
            // A single episode keeps the whole row and its whole comment. Only the episode number
            // is added.
            out.push_back(
                {p.baseTitle, p.comment, p.start, p.stop, p.episodes[0], p.episodeTotal, free});
        } else {
            out.push_back({title, p.comment, p.start, p.stop, 0, p.episodeTotal, free});
        }
    }
    return out;
}

TEST(CsReader, ReadsEverySheetOfTheDaysIntoTheProgrammesServed) {
    for (const Site& site : kSites) {
        SCOPED_TRACE(site.name);
        CsRig rig(site);
        // The rig's table holds the BS decoy plus the CS channels. With one CS channel hidden, the
        // reader's list is two shorter.
        rig.channels.item(2).visible = 0;  // the second CS channel is hidden
        rig.start(2);
        const ChannelTable& list = rig.reader->channels();
        const int n = list.count();
        ASSERT_EQ(n, rig.channels.count() - 2);
        // The run goes until every visible channel has a sheet for each of the two days.
        ASSERT_TRUE(rig.drive(*rig.reader, [&] { return rig.pages.size() == 2u * n; }));

        int episodes = 0, offAir = 0, free = 0, midnight = 0;
        for (size_t k = 0; k < rig.pages.size(); ++k) {
            // Pages arrive channel by channel within a day. For page k, the channel is k mod n and
            // the day is 24 + k / n.
            const int number = list.item(static_cast<int>(k) % n).sourceNumber;
            const DateTime day{2006, 12, 24 + static_cast<int>(k) / n, 4, 0, 0};
            SCOPED_TRACE(std::to_string(number) + " " + formatShortDateTime(day));
            int channel = -1;
            // The BS decoy is skipped, so the programme's channel must be the CS channel with that
            // number.
            for (int i = 0; i < rig.channels.count() && channel < 0; ++i)
                if (rig.channels.item(i).sourceNumber == number &&
                    rig.channels.item(i).mode != kKindBsDigital)
                    channel = i;
            const std::vector<GuideSimProgramme> served = rig.truth(number, day);
            const std::vector<Expected> want = expect(served, site.analog);
            const ProgrammeList& got = *rig.pages[k].items;
            ASSERT_EQ(got.count(), static_cast<int>(want.size()));
            for (int i = 0; i < got.count(); ++i) {
                const Programme& g = got.item(i);
                const Expected& w = want[static_cast<size_t>(i)];
                SCOPED_TRACE(sjisToUtf8(w.title));
                EXPECT_EQ(g.title, w.title);
                EXPECT_EQ(g.comment, w.comment);
                EXPECT_EQ(g.dateTimeStart.toDateTime(), w.start);
                EXPECT_EQ(g.dateTimeStop.toDateTime(), w.stop);
                EXPECT_EQ(g.channel, channel);
                EXPECT_EQ(g.genreText, site.analog ? rig.channels.item(channel).genreName : "");
                EXPECT_EQ(g.episodeNumber, w.episodeNumber);
                EXPECT_EQ(g.episodeCount, w.episodeCount);
                for (int mark = 0; mark < MarkCount; ++mark) {
                    // Exactly three marks may be set: free, new series for episode 1, and final
                    // for the last of a known count. Every other mark must be off.
                    bool on = (mark == MarkFree && w.free) ||
                              (mark == MarkNewSeries && w.episodeNumber == 1) ||
                              (mark == MarkFinal && w.episodeCount > 0 &&
                               w.episodeNumber == w.episodeCount);
                    EXPECT_EQ(g.status.value(mark), on) << "mark " << mark;
                }
                episodes += w.episodeCount > 0;
                free += w.free;
                midnight += w.start.day != day.day;
            }
            for (const GuideSimProgramme& p : served) offAir += p.offAir;
        }
        // These totals show the simulator served episodes, off-air rows and rows past midnight, so
        // the checks above were not vacuous.
        EXPECT_GT(episodes, 0);
        EXPECT_GT(offAir, 0);
        EXPECT_GT(midnight, 0);
        EXPECT_EQ(free > 0, site.analog);
        // After two days the reader waits at 04:00 two days on, at the start of its list. One
        // request per sheet means nothing was fetched twice.
        EXPECT_EQ(rig.reader->position().toDateTime(), (DateTime{2006, 12, 26, 4, 0, 0}));
        EXPECT_EQ(rig.reader->listIndex(), 0);
        EXPECT_EQ(rig.requests(), 2u * n);
        EXPECT_EQ(rig.errors, 0);
    }
}

TEST(CsReader, ASheetIsTriedSixTimesThenStartedAgainAfterAPause) {
    for (const Site& site : kSites) {
        // The two ways of failing are a server that is gone and one that accepts but drops each
        // connection.
        for (bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(site.name) + (stopped ? " stopped" : " dropping"));
            CsRig rig(site);
            rig.start(1);
            if (stopped)
                rig.sim.stop();
            else
                rig.sim.setDropConnections(true);
            // The run goes until the reader reports its first error, after kTries failed
            // receptions of one sheet.
            ASSERT_TRUE(rig.drive(*rig.reader, [&] { return rig.errors == 1; }));
            EXPECT_EQ(rig.count(rig.message("のデータ受信に失敗")), CsReader::kTries);
            if (!stopped) {
                // Only the server that is still running records the six requests. A stopped one
                // logs nothing.
                EXPECT_EQ(rig.requests(), 6u);
            }
            EXPECT_FALSE(rig.reader->waiting());
            EXPECT_TRUE(rig.pages.empty());

            // Once the pause is over, the same sheet starts again with a fresh count.
            if (stopped)
                rig.sim.start();
            else
                rig.sim.setDropConnections(false);
            // Once the server answers again, the reader must deliver the sheet it gave up on, with
            // a fresh retry count.
            ASSERT_TRUE(rig.drive(*rig.reader, [&] { return rig.pages.size() == 1; }));
            EXPECT_EQ(rig.errors, 1);
            EXPECT_EQ(rig.reader->retryCount(), 0);
            const auto requests = rig.sim.server()->requests();
            // The last request's query and body match the first, so the sheet taken up again is
            // the one that failed.
            EXPECT_EQ(requests.back().query + requests.back().body,
                      requests.front().query + requests.front().body);
            EXPECT_EQ(rig.reader->listIndex(), 1);
        }
    }
}

// A sheet of the site's shape with these rows ("hh:mm-hh:mm"), titled A, B, C...
SjisString sheet(bool analog, const std::vector<std::string>& rows,
                 const std::vector<SjisString>& titles = {}) {
    // The digital layout is wrapped in the sheet-table comments and opens with a channel head row.
    // The analogue layout ends with the footer paragraph after the table. Each site's reader needs
    // these marks to find the rows.
    SjisString html = J("<html><body>");
    if (!analog) {
        html += "<!--program sheet table starts here --><table>";
        html += "<tr><td class=\"head\">" + J("チャンネル") + "</td></tr>";
    }
    char title = 'A';
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        // Rows without a given title are named 番組A, 番組B and so on. The letter moves on only for
        // such rows.
        SjisString name = r < titles.size() ? titles[r] : J("番組") + title++;
        if (analog)
            html += "<tr><td align=\"left\"><span class=\"time\">" + row +
                    "</span></td><td><div align=\"left\"><span class=\"title\">" + name +
                    "</span></div></td><td align=\"left\"><span class=\"text\">x</span></td></tr>";
        else
            html += "<tr><td class=\"time\"><span class=\"hours\">" + row +
                    "</span></td><td class=\"title\"><span class=\"basetxt\">" + name +
                    "</span></td><td class=\"text\"><span class=\"basetxt\">x</span></td></tr>";
    }
    if (analog)
        html += "</table><p>" + J("このホームページ内の") + "</p>";
    else
        html += "</table><!--program sheet table ends here -->";
    return html + "</body></html>";
}

TEST(CsReader, SheetTimesAroundMidnightMonthAndYearEnds) {
    struct Case {
        std::string name;
        DateTime day;  // the sheet's day
        std::vector<std::string> rows;
        std::vector<std::pair<DateTime, DateTime>> want;
        std::vector<std::string> titles = {};  // "番組A", "番組B"... where not given
    } cases[] = {
        {"opens the evening before",
         {2006, 12, 24, 4, 0, 0},
         {"22:00-06:00", "06:00-07:00", "23:30-00:30", "00:30-02:00"},
         {{{2006, 12, 23, 22, 0, 0}, {2006, 12, 24, 6, 0, 0}},
          {{2006, 12, 24, 6, 0, 0}, {2006, 12, 24, 7, 0, 0}},
          {{2006, 12, 24, 23, 30, 0}, {2006, 12, 25, 0, 30, 0}},
          {{2006, 12, 25, 0, 30, 0}, {2006, 12, 25, 2, 0, 0}}}},
        {"opens just before midnight",
         {2006, 12, 24, 4, 0, 0},
         {"23:30-00:30", "00:30-05:00", "05:00-06:00"},
         {{{2006, 12, 23, 23, 30, 0}, {2006, 12, 24, 0, 30, 0}},
          {{2006, 12, 24, 0, 30, 0}, {2006, 12, 24, 5, 0, 0}},
          {{2006, 12, 24, 5, 0, 0}, {2006, 12, 24, 6, 0, 0}}}},
        {"opens before 04:00 on the day",
         {2006, 12, 24, 4, 0, 0},
         {"03:00-05:00", "05:00-23:00", "23:00-04:00"},
         {{{2006, 12, 24, 3, 0, 0}, {2006, 12, 24, 5, 0, 0}},
          {{2006, 12, 24, 5, 0, 0}, {2006, 12, 24, 23, 0, 0}},
          {{2006, 12, 24, 23, 0, 0}, {2006, 12, 25, 4, 0, 0}}}},
        {"month end",
         {2006, 12, 1, 4, 0, 0},
         {"23:00-04:00", "04:00-05:00", "22:00-01:00", "01:00-04:00"},
         {{{2006, 11, 30, 23, 0, 0}, {2006, 12, 1, 4, 0, 0}},
          {{2006, 12, 1, 4, 0, 0}, {2006, 12, 1, 5, 0, 0}},
          {{2006, 12, 1, 22, 0, 0}, {2006, 12, 2, 1, 0, 0}},
          {{2006, 12, 2, 1, 0, 0}, {2006, 12, 2, 4, 0, 0}}}},
        {"year end, from 04:00",
         {2006, 12, 31, 4, 0, 0},
         {"04:00-06:00", "22:00-00:30", "00:30-04:00"},
         {{{2006, 12, 31, 4, 0, 0}, {2006, 12, 31, 6, 0, 0}},
          {{2006, 12, 31, 22, 0, 0}, {2007, 1, 1, 0, 30, 0}},
          {{2007, 1, 1, 0, 30, 0}, {2007, 1, 1, 4, 0, 0}}}},
        {"year end, the evening before",
         {2007, 1, 1, 4, 0, 0},
         {"22:00-06:00", "06:00-08:00", "23:00-01:00"},
         {{{2006, 12, 31, 22, 0, 0}, {2007, 1, 1, 6, 0, 0}},
          {{2007, 1, 1, 6, 0, 0}, {2007, 1, 1, 8, 0, 0}},
          {{2007, 1, 1, 23, 0, 0}, {2007, 1, 2, 1, 0, 0}}}},
        // Off the air but for the night: the night's programme is not the sheet's
        // opening row, so it begins on the sheet's day.
        {"off the air but for the night",
         {2006, 12, 24, 4, 0, 0},
         {"04:00-23:30", "23:30-00:30", "00:30-04:00"},
         {{{2006, 12, 24, 23, 30, 0}, {2006, 12, 25, 0, 30, 0}}},
         {"休止", "深夜映画", "休止"}},
        {"opens off the air from the evening before",
         {2006, 12, 24, 4, 0, 0},
         {"22:00-06:00", "06:00-23:30", "23:30-00:30", "00:30-02:00"},
         {{{2006, 12, 24, 6, 0, 0}, {2006, 12, 24, 23, 30, 0}},
          {{2006, 12, 24, 23, 30, 0}, {2006, 12, 25, 0, 30, 0}},
          {{2006, 12, 25, 0, 30, 0}, {2006, 12, 25, 2, 0, 0}}},
         {"休止"}},
    };
    for (const Site& site : kSites) {
        CsRig rig(site);
        // The clock is set back so that no row is dropped as already past.
        rig.now = FieldDateTime(2006, 1, 1, 4, 0);  // nothing on the sheets is past
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(site.name) + ": " + c.name);
            ProgrammeTime day;
            day.setDateTime(c.day);
            // preparePage and pageReceived are called directly, so the sheet is read without any
            // network.
            rig.reader->preparePage(300, day);
            std::vector<SjisString> titles;
            for (const std::string& t : c.titles) titles.push_back(J(t));
            // In these cases the opening row takes the evening before when it runs past midnight
            // or starts before 04:00 in the evening. A later row that runs past midnight carries
            // on into the next day. Rows titled 休止 are off the air and are dropped.
            rig.reader->pageReceived(sheet(site.analog, c.rows, titles));
            const ProgrammeList& got = rig.reader->items;
            ASSERT_EQ(got.count(), static_cast<int>(c.want.size()));
            for (int i = 0; i < got.count(); ++i) {
                EXPECT_EQ(got.item(i).dateTimeStart.toDateTime(), c.want[i].first) << "row " << i;
                EXPECT_EQ(got.item(i).dateTimeStop.toDateTime(), c.want[i].second) << "row " << i;
            }
        }
    }
}

// Rows of ten minutes each from 04:00 on, rolling past midnight (further apart than
// the five minutes within which two CS rows are the same programme).
std::vector<std::string> tenMinuteRows(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        // Row i starts at 04:00 + 10·i minutes, taken modulo one day. For example, i = 0 gives
        // "04:00-04:10" and i = 120 gives "00:00-00:10".
        int start = (240 + 10 * i) % 1440;
        int stop = (start + 10) % 1440;
        char row[32];
        std::snprintf(row, sizeof row, "%02d:%02d-%02d:%02d", start / 60, start % 60, stop / 60,
                      stop % 60);
        rows.push_back(row);
    }
    return rows;
}

std::vector<SjisString> plainTitles(int count) {
    std::vector<SjisString> titles;
    for (int i = 0; i < count; ++i) titles.push_back(J("番組") + std::to_string(i));
    return titles;
}

// For example, 3 gives "特集#1#2#3". The cases below expect one programme for each "#n".
SjisString numberedTitle(int numbers) {
    SjisString title = J("特集");
    for (int n = 1; n <= numbers; ++n) title += "#" + std::to_string(n);
    return title;
}

TEST(CsReader, EpisodesOfATitleAndProgrammesOfASheetAreCapped) {
    const int episodeCap = GuideReader::kMaxEpisodesPerTitle;
    const int pageCap = GuideReader::kMaxProgrammesPerPage;
    // A full sheet of short rows, then a row of 30 episodes with room for 10.
    std::vector<std::string> fillRows = tenMinuteRows(pageCap - 10);
    fillRows.push_back("16:00-20:00");
    std::vector<SjisString> fillTitles = plainTitles(pageCap - 10);
    fillTitles.push_back(numberedTitle(30));
    struct Case {
        std::string name;
        std::vector<std::string> rows;
        std::vector<SjisString> titles;
        int want;          // programmes kept
        int lastEpisode;   // episode number of the last one kept, 0: none
        std::string note;  // the log note after the site's name, empty: none
    } cases[] = {
        {"episodes at the cap",
         {"06:00-23:00"},
         {numberedTitle(episodeCap)},
         episodeCap,
         episodeCap,
         ""},
        {"episodes past the cap",
         {"06:00-23:00"},
         {numberedTitle(20000)},
         episodeCap,
         episodeCap,
         "：話数が多すぎるため" + std::to_string(20000 - episodeCap) + "話を省略"},
        {"programmes at the cap", tenMinuteRows(pageCap), plainTitles(pageCap), pageCap, 0, ""},
        {"programmes past the cap",
         tenMinuteRows(pageCap + 700),
         {},
         pageCap,
         0,
         "：番組が多すぎるため700件を省略"},
        {"episodes overflow the sheet", fillRows, fillTitles, pageCap, 10,
         "：番組が多すぎるため20件を省略"},
    };
    for (const Site& site : kSites) {
        CsRig rig(site);
        rig.now = FieldDateTime(2006, 1, 1, 4, 0);  // nothing on the sheets is past
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(site.name) + ": " + c.name);
            // Messages are cleared for each case, so each case's note count is its own.
            rig.messages.clear();
            ProgrammeTime day;
            day.setDateTime({2006, 12, 24, 4, 0, 0});
            rig.reader->preparePage(300, day);
            rig.reader->pageReceived(sheet(site.analog, c.rows, c.titles));
            const ProgrammeList& got = rig.reader->items;
            ASSERT_EQ(got.count(), c.want);
            if (c.lastEpisode > 0) {
                EXPECT_EQ(got.item(got.count() - 1).episodeNumber, c.lastEpisode);
            }
            int notes = 0;
            // Any message mentioning 多すぎるため is counted, so at most one note may appear in a case.
            // Where a note is expected, its exact text is checked as well.
            for (const SjisString& m : rig.messages)
                notes += m.find(J("多すぎるため")) != SjisString::npos;
            EXPECT_EQ(notes, c.note.empty() ? 0 : 1);
            if (!c.note.empty()) {
                EXPECT_EQ(rig.count(rig.reader->siteName() + J(c.note)), 1);
            }
        }
    }
}

// A row whose cells never close keeps to its own row: it neither takes the rows behind
// it into its title and description nor costs the rest of the sheet (a sheet of such rows
// would cost its length squared).
TEST(CsReader, AnalogueRowWithUnclosedCellsKeepsToItsRow) {
    CsRig rig(kSites[0]);
    rig.now = FieldDateTime(2006, 1, 1, 4, 0);
    // With closed false, the title and comment cells lose their closing span. The row still ends
    // with </td></tr>.
    auto row = [](const char* time, const char* title, const char* comment, bool closed) {
        const SjisString end = closed ? "</span>" : "";
        return "<tr><td align=\"left\"><span class=\"time\">" + SjisString(time) +
               "</span></td>\r\n<td><div align=\"left\"><span class=\"title\">" + J(title) + end +
               "</div></td>\r\n<td align=\"left\"><span class=\"text\">" + J(comment) + end +
               "</td></tr>\r\n";
    };
    const SjisString page = "<html><body><table class=\"sheet\">\r\n" +
                            row("06:00-07:00", "朝の番組", "朝の説明", false) +
                            row("07:00-08:00", "昼の番組", "昼の説明", true) +
                            row("08:00-09:00", "夜の番組", "夜の説明", true) + "</table>" +
                            J("このホームページ内の番組情報") + "</body></html>\r\n";
    ProgrammeTime day;
    day.setDateTime({2006, 12, 24, 4, 0, 0});
    rig.reader->preparePage(300, day);
    rig.reader->pageReceived(page);
    const ProgrammeList& got = rig.reader->items;
    ASSERT_EQ(got.count(), 3);
    // The first row's title and comment may keep trailing markup, but must not reach the second
    // row, whose time 07:00 would then show up in them.
    EXPECT_EQ(got.item(0).title.find(J("朝の番組")), 0u);
    EXPECT_EQ(got.item(0).title.find("07:00"), SjisString::npos);
    EXPECT_EQ(got.item(0).comment.find(J("朝の説明")), 0u);
    EXPECT_EQ(got.item(0).comment.find("07:00"), SjisString::npos);
    EXPECT_EQ(got.item(1).title, J("昼の番組"));
    EXPECT_EQ(got.item(1).comment, J("昼の説明"));
    EXPECT_EQ(got.item(2).title, J("夜の番組"));
    EXPECT_EQ(got.item(2).dateTimeStart.hour, 8);
}

TEST(CsReader, AnIncompleteSheetIsAskedForAgainAfterAPause) {
    for (const Site& site : kSites) {
        SCOPED_TRACE(site.name);
        CsRig rig(site);
        rig.start(1);
        // The simulator cuts its answers short, so the sheet arrives but is not complete.
        rig.sim.setTruncate(true);
        rig.reader->step();
        // The sheet is received but yields no page. The index stays on the same channel and
        // nothing is reported as an error.
        ASSERT_TRUE(rig.wait([&] { return rig.count(rig.message("のデータを受信")) == 1; }));
        EXPECT_FALSE(rig.reader->waiting());
        EXPECT_TRUE(rig.pages.empty());
        EXPECT_EQ(rig.reader->listIndex(), 0);
        rig.sim.setTruncate(false);
        // This steps one tick short of the first pause. Running the loop for 50 ms gives any early
        // request time to show, and none must be sent.
        for (int i = 1; i < SiteBackoff::kFirstMs / SiteBackoff::kTickMs; ++i) rig.reader->step();
        rig.loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(rig.requests(), 1u);
        // The step that ends the pause sends the second request, and the full sheet gives the
        // page.
        rig.reader->step();
        ASSERT_TRUE(rig.wait([&] { return rig.pages.size() == 1; }));
        EXPECT_EQ(rig.requests(), 2u);
        EXPECT_EQ(rig.errors, 0);
    }
}

TEST(CsReader, StoredDayAndChannelAreTakenButNeverBeforeToday) {
    CsRig rig(kSites[1]);
    rig.start(3);
    // Today's guide day is 2006-12-24.
    struct Case {
        std::vector<SjisString> state;
        DateTime day;
        int index;
    } cases[] = {
        {{"GetDateTimeCsDigital=2006/12/25 04:00:00", "ChannelIndexCsDigital=3"},
         {2006, 12, 25, 4, 0, 0},
         3},
        {{"GetDateTimeCsDigital=2006/12/24 23:10:00", "ChannelIndexCsDigital=2"},
         {2006, 12, 24, 4, 0, 0},
         2},
        // Days in the past: today, from the first channel.
        {{"GetDateTimeCsDigital=2006/12/23 04:00:00", "ChannelIndexCsDigital=1"},
         {2006, 12, 24, 4, 0, 0},
         0},
        {{"GetDateTimeCsDigital=2006/11/24 04:00:00", "ChannelIndexCsDigital=4"},
         {2006, 12, 24, 4, 0, 0},
         0},
        {{"GetDateTimeCsDigital=2005/12/31 04:00:00", "ChannelIndexCsDigital=4"},
         {2006, 12, 24, 4, 0, 0},
         0},
        {{"GetDateTimeCsDigital=2006/12/26 17:45:00"}, {2006, 12, 26, 4, 0, 0}, 0},
        {{"GetDateTimeCsDigital=?", "ChannelIndexCsDigital=2"}, {2006, 12, 26, 4, 0, 0}, 2},
        {{"GetDateTimeCsAnalog=2006/12/30 04:00:00"}, {2006, 12, 26, 4, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // The cases run on one reader in order, so a case that leaves a field unread keeps the
        // previous case's value. For example, the case with "?" keeps the 26th from the case
        // before. A stored time of day falls back to 04:00 of that day, and a day before today
        // restarts at today from index 0.
        EXPECT_TRUE(rig.reader->loadState(KeyedRecord(c.state)));
        EXPECT_EQ(rig.reader->position().toDateTime(), c.day) << c.state.front();
        EXPECT_EQ(rig.reader->listIndex(), c.index) << c.state.front();
    }
    // A stored state saves back as the same two lines.
    rig.reader->loadState(
        KeyedRecord({"GetDateTimeCsDigital=2006/12/25 04:00:00", "ChannelIndexCsDigital=4"}));
    KeyedRecord saved;
    EXPECT_TRUE(rig.reader->saveState(saved));
    EXPECT_EQ(saved.lines, (std::vector<SjisString>{"GetDateTimeCsDigital=2006/12/25 04:00:00",
                                                    "ChannelIndexCsDigital=4"}));

    // An index beyond a shorter channel list starts the list again.
    rig.reader->loadState(KeyedRecord({"ChannelIndexCsDigital=40"}));
    rig.reader->step();
    ASSERT_TRUE(rig.wait([&] { return rig.pages.size() == 1; }));
    EXPECT_EQ(rig.reader->listIndex(), 1);
    EXPECT_NE(rig.sim.server()->requests().front().body.find("&list=800&FROM=12-25-2006"),
              std::string::npos);
}

}  // namespace
