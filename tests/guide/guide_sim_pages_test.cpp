// The guide-site emulator: its programmes, its pages and the markers the readers and
// the discovery of channels and areas look for.

#include <gtest/gtest.h>

#include "base/keyed_record.h"
#include "base/sjis_text.h"
#include "net/page_scanning.h"
#include "sim/guide_sim.h"

namespace {

// A non-empty query makes the request a POST and is put in both the query and the body. An empty
// query gives a plain GET.
HttpRequest get(const std::string& path, const std::string& query = "") {
    HttpRequest r;
    r.method = query.empty() ? "GET" : "POST";
    r.path = path;
    r.query = query;
    r.body = query;
    return r;
}

// The body carries the form, and the query stays empty.
HttpRequest post(const std::string& path, const SjisString& body) {
    HttpRequest r;
    r.method = "POST";
    r.path = path;
    r.body = body;
    return r;
}

// The grid request the two grid paths are asked with. Its area code matches the "0013" the
// expected page is built for, and its date and time fields match the slot.
const std::string kGrid0013 =
    "frame=off&tikicd=0013&way=v&genre=all&hour_select=6&s_hiduke=20061206&s_jikan=2200&page=1";

// Counts minutes from the day number, so differences stay right across midnight and month ends:
// 23:30 to 00:15 the next day gives 45.
long long minutes(const DateTime& v) { return v.dayNumber() * 1440 + v.hour * 60 + v.minute; }

// For every station of every area and page, three days in a row are checked. Each day's first
// programme starts at most 30 minutes after 04:00, each programme stops after it starts,
// programmes run back to back, and the last stop equals the next day's first start.
TEST(GuideSim, SchedulesAreWholeDaysWithTheAwkwardCases) {
    GuideSim sim;
    int midnight = 0, past0400 = 0, series = 0, offAir = 0, free = 0, extension = 0;
    for (const GuideSimArea& area : sim.options().layout.areas) {
        for (const auto& page : area.pages) {
            for (const GuideSimStation& s : page) {
                for (int d = 0; d < 3; ++d) {
                    DateTime day{2006, 12, 6 + d, 4, 0, 0};
                    auto today = sim.stationDay(s, day);
                    auto next = sim.stationDay(s, day.addDays(1));
                    ASSERT_FALSE(today.empty());
                    // Back to back from 04:00 (or 04:30) to the next day's first programme.
                    EXPECT_LE(minutes(today.front().start) - minutes(day), 30);
                    for (size_t i = 0; i < today.size(); ++i) {
                        const GuideSimProgramme& p = today[i];
                        EXPECT_GT(minutes(p.stop), minutes(p.start));
                        if (i + 1 < today.size()) {
                            EXPECT_EQ(p.stop, today[i + 1].start);
                        }
                        // Each counter must end above zero, so every awkward case appears
                        // somewhere: crossing midnight, stopping after 04:00, two or more
                        // episodes, off-air, free and extension.
                        midnight += p.start.day != p.stop.day;
                        past0400 += p.stop.hour == 4 && p.stop.minute > 0;
                        series += p.episodes.size() >= 2;
                        offAir += p.offAir;
                        free += p.free;
                        extension += p.extension;
                    }
                    EXPECT_EQ(today.back().stop, next.front().start);
                }
            }
        }
    }
    EXPECT_GT(midnight, 0);
    EXPECT_GT(past0400, 0);
    EXPECT_GT(series, 0);
    EXPECT_GT(offAir, 0);
    EXPECT_GT(free, 0);
    EXPECT_GT(extension, 0);
}

TEST(GuideSim, TheSameSeedServesTheSamePages) {
    // `a` and `b` share the default seed and must serve identical pages. Seed 7 must differ.
    GuideSim a, b, other(GuideSimOptions{.seed = 7});
    DateTime slot{2006, 12, 6, 16, 0, 0};
    EXPECT_EQ(a.gridPage("0013", 1, slot), b.gridPage("0013", 1, slot));
    EXPECT_NE(a.gridPage("0013", 1, slot), other.gridPage("0013", 1, slot));
    EXPECT_EQ(a.csDigitalSheet(800, slot), b.csDigitalSheet(800, slot));
    // Dates are whatever is asked for: another day, other programmes.
    EXPECT_NE(a.csAnalogSheet(300, slot), a.csAnalogSheet(300, slot.addDays(1)));
}

TEST(GuideSim, AnswersEachSiteOnItsPathsAndCharacterSet) {
    GuideSim sim;
    const DateTime slot{2006, 12, 6, 22, 0, 0};
    const DateTime day{2006, 12, 24, 4, 0, 0};
    // Each case pairs a request with the page the sim builds directly and says whether the site
    // answers in EUC-JP.
    struct Case {
        HttpRequest request;
        SjisString page;
        bool euc;
    } cases[] = {
        {get("/tv/program/gridNormal.php", kGrid0013), sim.gridPage("0013", 1, slot), true},
        {get("/program/gridNormal.php", kGrid0013), sim.gridPage("0013", 1, slot), true},
        {get("/tv/areachange/areaselect.php3", "s_hiduke=20061206&s_jikan=1000&tv=1&force=1"),
         sim.areaPage(), true},
        {get("/sp/prog/ProgramSheet", "list=300&list=201&FROM=12-24-2006&x=87&y=14"),
         sim.csAnalogSheet(300, day), true},
        {get("/sp/prog/channel/"), sim.csAnalogChannelPage(), true},
        {post("/sp110/prog110/ProgramSheet", "&list=800&FROM=12-24-2006&submit=" + J(" 表 示 ")),
         sim.csDigitalSheet(800, day), false},
        {get("/sp110/prog110/channel/index.html"), sim.csDigitalChannelPage(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.path);
        HttpResponse r = sim.handle(c.request);
        EXPECT_EQ(r.status, 200);
        // EUC-JP bodies are converted back to Shift-JIS before the comparison.
        EXPECT_EQ(c.euc ? eucToSjis(r.body) : r.body, c.page);
        // The pages hold Japanese text, so an EUC-JP body never equals the Shift-JIS page byte for
        // byte, while a Shift-JIS body does. This tells which character set was served.
        EXPECT_EQ(c.euc, r.body != c.page);  // Japanese text differs between the two sets
    }
    EXPECT_EQ(sim.handle(get("/tv/nothing.html")).status, 404);

    // Unreadable requests get a page without any of the markers.
    SjisString bad = eucToSjis(sim.handle(get("/tv/program/gridNormal.php", "tikicd=0013")).body);
    EXPECT_EQ(bad.find(J("番組表")), SjisString::npos);

    // Cut short: no end marker, no "</HTML", no "ホームページ内".
    sim.setTruncate(true);
    EXPECT_EQ(eucToSjis(sim.handle(cases[0].request).body).find(J("番組表/ここまで")),
              SjisString::npos);
    EXPECT_EQ(eucToSjis(sim.handle(cases[0].request).body).find("</HTML"), SjisString::npos);
    EXPECT_EQ(eucToSjis(sim.handle(cases[3].request).body).find(J("ホームページ内")),
              SjisString::npos);
    EXPECT_EQ(sim.handle(cases[5].request).body.find("<!--program sheet table ends here -->"),
              SjisString::npos);
}

TEST(GuideSim, ServesOnlyTheDaysItHas) {
    // Two days around the set today: the test finds programmes one day before and one day after
    // today, and none two days before or two days after.
    GuideSim sim(GuideSimOptions{.seed = 1, .days = 2, .today = {2006, 12, 6, 0, 0, 0}});
    EXPECT_TRUE(sim.gridProgrammes("0013", 1, {2006, 12, 5, 22, 0, 0}).size() > 0);
    EXPECT_TRUE(sim.gridProgrammes("0013", 1, {2006, 12, 7, 22, 0, 0}).size() > 0);
    EXPECT_TRUE(sim.gridProgrammes("0013", 1, {2006, 12, 8, 4, 0, 0}).empty());
    EXPECT_TRUE(sim.csAnalogProgrammes(300, {2006, 12, 4, 4, 0, 0}).empty());
    // A day it does not have is still a whole page.
    EXPECT_NE(sim.gridPage("0013", 1, {2006, 12, 8, 4, 0, 0}).find(J("番組表/ここまで")),
              SjisString::npos);
}

// The listings the channel and area discovery reads, taken apart by their markers.
TEST(GuideSim, ListingsCarryTheDiscoveryMarkers) {
    GuideSim sim;

    // Area links after the banner: "0" + the three digits, the name from character 9.
    std::vector<std::string> areas;
    // The page is held in a named string because `rest` is a view into it. Viewing a temporary
    // would leave `rest` dangling.
    SjisString areaText = sim.areaPage();
    std::string_view rest = areaText;
    // Links before the banner's end marker are not area links.
    cutAfter("<!-- ad banner ends -->", rest);
    for (;;) {
        // `takeBetween` moves `rest` past the match and returns empty when there is none, which
        // ends the loop.
        SjisString link = takeBetween("<A href=\"javascript:sendUrl(0,", "</A>", rest);
        if (link.empty()) break;
        areas.push_back("0" + charCopy(link, 2, 3) + " " + sjisToUtf8(charCopy(link, 9, 100)));
    }
    EXPECT_EQ(areas, (std::vector<std::string>{"0013 東京", "0027 大阪", "0023 愛知"}));

    // Grid stations: "ch=" code, "<b>" name, the white "ch" number; never in programme cells.
    std::vector<std::string> stations;
    SjisString grid = sim.gridPage("0013", 2, {2006, 12, 6, 4, 0, 0});
    EXPECT_NE(grid.find("</HTML"), SjisString::npos);
    rest = grid;
    // Starting after the grid's opening marker skips header cells above it.
    cutAfter(J("<!--####################番組表/ここから####################-->"), rest);
    for (;;) {
        SjisString cell = takeBetween("<TD", "</TD>", rest);
        if (cell.empty()) break;
        SjisString code = peekBetween("ch=", "\"", cell);
        // Cells without a "ch=" code are programme cells or spacers and add no station.
        if (code.empty()) continue;
        EXPECT_EQ(cell.find("hsid="), SjisString::npos);
        stations.push_back(code + " " + sjisToUtf8(peekBetween("<b>", "</b>", cell)) + " " +
                           peekBetween("#FFFFFF;\">", "ch</span>", cell));
    }
    EXPECT_EQ(stations, (std::vector<std::string>{"0010 テレビ朝日 10", "0012 テレビ東京 12",
                                                  "0020 東京ＭＸ 9", "0003 ＮＨＫ ＢＳ１ 7",
                                                  "0014 ＮＨＫ ＢＳ２ 11", "0017 ＷＯＷＯＷ 5"}));

    // CS analogue: genre headings, then "Ch." numbers and names.
    std::vector<std::string> analog;
    SjisString analogText = sim.csAnalogChannelPage();
    rest = analogText;
    SjisString genre;
    const SjisString heading = J("<!--チャンネル");
    for (;;) {
        // A genre heading that comes before the next "channel/" link starts a new genre. If there
        // is no heading, `h` is npos and never less than `c`. The genre is carried over to every
        // later channel until the next heading.
        size_t h = rest.find(heading), c = rest.find("channel/");
        if (h != std::string_view::npos && h < c) {
            cutAfter(heading, rest);
            cutAfter("<span", rest);
            genre = trimBlanks(takeBetween(">", "<", rest));
        }
        cutAfter("channel/", rest);
        cutAfter("\">", rest);
        SjisString number = takeBetween("Ch.", "</a></span>", rest);
        // No further "Ch." number means the list has ended.
        if (number.empty()) break;
        // The second "channel/" link of an entry holds the channel's name.
        cutAfter("channel/", rest);
        analog.push_back(number + " " + sjisToUtf8(takeBetween("\">", "</a></span>", rest)) + " " +
                         sjisToUtf8(genre));
    }
    EXPECT_EQ(analog,
              (std::vector<std::string>{"300 シネマ・ワン 映画", "301 シネマ・ツー 映画",
                                        "330 スポーツＡ スポーツ", "331 スポーツＢ スポーツ",
                                        "350 アニメ・プラス アニメ", "360 ニュース２４ ニュース"}));

    // CS digital: "alt=" genre cells, then number and name cells.
    std::vector<std::string> digital;
    SjisString page = sim.csDigitalChannelPage();
    // Only the cells between the movie marker and the promotion marker are read.
    SjisString block =
        peekBetween("<!--movie table starts here -->", "<!--promotion table ends here -->", page);
    rest = block;
    for (;;) {
        SjisString cell = takeBetween("<td ", "</td>", rest);
        if (cell.empty()) break;
        SjisString alt = peekBetween("alt=\"", "\"", cell);
        // A cell with an "alt=" text sets the genre for the cells that follow and names no
        // channel.
        if (!alt.empty()) {
            genre = trimBlanks(alt);
            continue;
        }
        SjisString number = peekBetween("html\">", "<", cell);
        if (number.empty()) continue;
        // The name is read from the next cell, which is consumed so the loop does not treat it as
        // a number cell.
        SjisString name = peekBetween("html\">", "<", takeBetween("<td ", "</td>", rest));
        digital.push_back(number + " " + sjisToUtf8(name) + " " + sjisToUtf8(genre));
    }
    EXPECT_EQ(digital,
              (std::vector<std::string>{"800 シネマ１１０ 映画", "801 名画座１１０ 映画",
                                        "810 ドラマ１１０ ドラマ", "820 アニメ１１０ アニメ",
                                        "830 音楽１１０ 音楽"}));
}

TEST(GuideSim, EucJpOfEveryCharacterReadsBackAsShiftJis) {
    // Every two-byte JIS X 0208 code of Shift-JIS, and the half-width katakana.
    SjisString all;
    // Lead bytes 0x81 to 0x9F and 0xE0 to 0xEF, with every trail byte from 0x40 to 0xFC except
    // 0x7F.
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            all += static_cast<char>(lead);
            all += static_cast<char>(trail);
        }
    }
    for (int kana = 0xA1; kana <= 0xDF; ++kana) all += static_cast<char>(kana);
    all += "ascii";
    // The round trip must give back every byte unchanged.
    EXPECT_EQ(eucToSjis(sjisToEuc(all)), all);
    // A fixed expected result for one character catches a pair of conversions that were consistent
    // with each other but wrong in both directions.
    EXPECT_EQ(sjisToEuc(J("あ")), "\xA4\xA2");
}

}  // namespace
