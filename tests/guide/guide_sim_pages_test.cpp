// The guide-site emulator: its programmes, its pages and the markers the readers and
// the discovery of channels and areas look for.

#include <gtest/gtest.h>

#include "base/sjis_text.h"
#include "net/page_scanning.h"
#include "sim/guide_sim.h"
#include "base/keyed_record.h"

namespace {

HttpRequest Get(const std::string& path, const std::string& query = "") {
    HttpRequest r;
    r.Method = query.empty() ? "GET" : "POST";
    r.Path = path;
    r.Query = query;
    r.Body = query;
    return r;
}

HttpRequest Post(const std::string& path, const SjisString& body) {
    HttpRequest r;
    r.Method = "POST";
    r.Path = path;
    r.Body = body;
    return r;
}

const std::string kGrid0013 =
    "frame=off&tikicd=0013&way=v&genre=all&hour_select=6&s_hiduke=20061206&s_jikan=2200&page=1";

long long Minutes(const DateTime& v) { return v.DayNumber() * 1440 + v.Hour * 60 + v.Minute; }

TEST(GuideSim, SchedulesAreWholeDaysWithTheAwkwardCases) {
    GuideSim sim;
    int midnight = 0, past0400 = 0, series = 0, offAir = 0, free = 0, extension = 0;
    for (const GuideSimArea& area : sim.Options().Layout.Areas) {
        for (const auto& page : area.Pages) {
            for (const GuideSimStation& s : page) {
                for (int d = 0; d < 3; ++d) {
                    DateTime day{2006, 12, 6 + d, 4, 0, 0};
                    auto today = sim.StationDay(s, day);
                    auto next = sim.StationDay(s, day.AddDays(1));
                    ASSERT_FALSE(today.empty());
                    // Back to back from 04:00 (or 04:30) to the next day's first programme.
                    EXPECT_LE(Minutes(today.front().Start) - Minutes(day), 30);
                    for (size_t i = 0; i < today.size(); ++i) {
                        const GuideSimProgramme& p = today[i];
                        EXPECT_GT(Minutes(p.Stop), Minutes(p.Start));
                        if (i + 1 < today.size()) {
                            EXPECT_EQ(p.Stop, today[i + 1].Start);
                        }
                        midnight += p.Start.Day != p.Stop.Day;
                        past0400 += p.Stop.Hour == 4 && p.Stop.Minute > 0;
                        series += p.Episodes.size() >= 2;
                        offAir += p.OffAir;
                        free += p.Free;
                        extension += p.Extension;
                    }
                    EXPECT_EQ(today.back().Stop, next.front().Start);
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
    GuideSim a, b, other(GuideSimOptions{.Seed = 7});
    DateTime slot{2006, 12, 6, 16, 0, 0};
    EXPECT_EQ(a.GridPage("0013", 1, slot), b.GridPage("0013", 1, slot));
    EXPECT_NE(a.GridPage("0013", 1, slot), other.GridPage("0013", 1, slot));
    EXPECT_EQ(a.CsDigitalSheet(800, slot), b.CsDigitalSheet(800, slot));
    // Dates are whatever is asked for: another day, other programmes.
    EXPECT_NE(a.CsAnalogSheet(300, slot), a.CsAnalogSheet(300, slot.AddDays(1)));
}

TEST(GuideSim, AnswersEachSiteOnItsPathsAndCharacterSet) {
    GuideSim sim;
    const DateTime slot{2006, 12, 6, 22, 0, 0};
    const DateTime day{2006, 12, 24, 4, 0, 0};
    struct Case {
        HttpRequest request;
        SjisString page;
        bool euc;
    } cases[] = {
        {Get("/tv/program/gridNormal.php", kGrid0013), sim.GridPage("0013", 1, slot), true},
        {Get("/program/gridNormal.php", kGrid0013), sim.GridPage("0013", 1, slot), true},
        {Get("/tv/areachange/areaselect.php3", "s_hiduke=20061206&s_jikan=1000&tv=1&force=1"),
         sim.AreaPage(), true},
        {Get("/sp/prog/ProgramSheet", "list=300&list=201&FROM=12-24-2006&x=87&y=14"),
         sim.CsAnalogSheet(300, day), true},
        {Get("/sp/prog/channel/"), sim.CsAnalogChannelPage(), true},
        {Post("/sp110/prog110/ProgramSheet", "&list=800&FROM=12-24-2006&submit=" + J(" 表 示 ")),
         sim.CsDigitalSheet(800, day), false},
        {Get("/sp110/prog110/channel/index.html"), sim.CsDigitalChannelPage(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.Path);
        HttpResponse r = sim.Handle(c.request);
        EXPECT_EQ(r.Status, 200);
        EXPECT_EQ(c.euc ? EucToSjis(r.Body) : r.Body, c.page);
        EXPECT_EQ(c.euc, r.Body != c.page);  // Japanese text differs between the two sets
    }
    EXPECT_EQ(sim.Handle(Get("/tv/nothing.html")).Status, 404);

    // Unreadable requests get a page without any of the markers.
    SjisString bad = EucToSjis(sim.Handle(Get("/tv/program/gridNormal.php", "tikicd=0013")).Body);
    EXPECT_EQ(bad.find(J("番組表")), SjisString::npos);

    // Cut short: no end marker, no "</HTML", no "ホームページ内".
    sim.SetTruncate(true);
    EXPECT_EQ(EucToSjis(sim.Handle(cases[0].request).Body).find(J("番組表/ここまで")),
              SjisString::npos);
    EXPECT_EQ(EucToSjis(sim.Handle(cases[0].request).Body).find("</HTML"), SjisString::npos);
    EXPECT_EQ(EucToSjis(sim.Handle(cases[3].request).Body).find(J("ホームページ内")),
              SjisString::npos);
    EXPECT_EQ(sim.Handle(cases[5].request).Body.find("<!--program sheet table ends here -->"),
              SjisString::npos);
}

TEST(GuideSim, ServesOnlyTheDaysItHas) {
    GuideSim sim(GuideSimOptions{.Seed = 1, .Days = 2, .Today = {2006, 12, 6, 0, 0, 0}});
    EXPECT_TRUE(sim.GridProgrammes("0013", 1, {2006, 12, 5, 22, 0, 0}).size() > 0);
    EXPECT_TRUE(sim.GridProgrammes("0013", 1, {2006, 12, 7, 22, 0, 0}).size() > 0);
    EXPECT_TRUE(sim.GridProgrammes("0013", 1, {2006, 12, 8, 4, 0, 0}).empty());
    EXPECT_TRUE(sim.CsAnalogProgrammes(300, {2006, 12, 4, 4, 0, 0}).empty());
    // A day it does not have is still a whole page.
    EXPECT_NE(sim.GridPage("0013", 1, {2006, 12, 8, 4, 0, 0}).find(J("番組表/ここまで")),
              SjisString::npos);
}

// The listings the channel and area discovery reads, taken apart by their markers.
TEST(GuideSim, ListingsCarryTheDiscoveryMarkers) {
    GuideSim sim;

    // Area links after the banner: "0" + the three digits, the name from character 9.
    std::vector<std::string> areas;
    SjisString areaText = sim.AreaPage();
    std::string_view rest = areaText;
    CutAfter("<!-- ad banner ends -->", rest);
    for (;;) {
        SjisString link = TakeBetween("<A href=\"javascript:sendUrl(0,", "</A>", rest);
        if (link.empty()) break;
        areas.push_back("0" + CharCopy(link, 2, 3) + " " + SjisToUtf8(CharCopy(link, 9, 100)));
    }
    EXPECT_EQ(areas, (std::vector<std::string>{"0013 東京", "0027 大阪", "0023 愛知"}));

    // Grid stations: "ch=" code, "<b>" name, the white "ch" number; never in programme cells.
    std::vector<std::string> stations;
    SjisString grid = sim.GridPage("0013", 2, {2006, 12, 6, 4, 0, 0});
    EXPECT_NE(grid.find("</HTML"), SjisString::npos);
    rest = grid;
    CutAfter(J("<!--####################番組表/ここから####################-->"), rest);
    for (;;) {
        SjisString cell = TakeBetween("<TD", "</TD>", rest);
        if (cell.empty()) break;
        SjisString code = PeekBetween("ch=", "\"", cell);
        if (code.empty()) continue;
        EXPECT_EQ(cell.find("hsid="), SjisString::npos);
        stations.push_back(code + " " + SjisToUtf8(PeekBetween("<b>", "</b>", cell)) + " " +
                           PeekBetween("#FFFFFF;\">", "ch</span>", cell));
    }
    EXPECT_EQ(stations, (std::vector<std::string>{"0010 テレビ朝日 10", "0012 テレビ東京 12",
                                                  "0020 東京ＭＸ 9", "0003 ＮＨＫ ＢＳ１ 7",
                                                  "0014 ＮＨＫ ＢＳ２ 11", "0017 ＷＯＷＯＷ 5"}));

    // CS analogue: genre headings, then "Ch." numbers and names.
    std::vector<std::string> analog;
    SjisString analogText = sim.CsAnalogChannelPage();
    rest = analogText;
    SjisString genre;
    const SjisString heading = J("<!--チャンネル");
    for (;;) {
        size_t h = rest.find(heading), c = rest.find("channel/");
        if (h != std::string_view::npos && h < c) {
            CutAfter(heading, rest);
            CutAfter("<span", rest);
            genre = TrimBlanks(TakeBetween(">", "<", rest));
        }
        CutAfter("channel/", rest);
        CutAfter("\">", rest);
        SjisString number = TakeBetween("Ch.", "</a></span>", rest);
        if (number.empty()) break;
        CutAfter("channel/", rest);
        analog.push_back(number + " " + SjisToUtf8(TakeBetween("\">", "</a></span>", rest)) + " " +
                         SjisToUtf8(genre));
    }
    EXPECT_EQ(analog,
              (std::vector<std::string>{"300 シネマ・ワン 映画", "301 シネマ・ツー 映画",
                                        "330 スポーツＡ スポーツ", "331 スポーツＢ スポーツ",
                                        "350 アニメ・プラス アニメ", "360 ニュース２４ ニュース"}));

    // CS digital: "alt=" genre cells, then number and name cells.
    std::vector<std::string> digital;
    SjisString page = sim.CsDigitalChannelPage();
    SjisString block =
        PeekBetween("<!--movie table starts here -->", "<!--promotion table ends here -->", page);
    rest = block;
    for (;;) {
        SjisString cell = TakeBetween("<td ", "</td>", rest);
        if (cell.empty()) break;
        SjisString alt = PeekBetween("alt=\"", "\"", cell);
        if (!alt.empty()) {
            genre = TrimBlanks(alt);
            continue;
        }
        SjisString number = PeekBetween("html\">", "<", cell);
        if (number.empty()) continue;
        SjisString name = PeekBetween("html\">", "<", TakeBetween("<td ", "</td>", rest));
        digital.push_back(number + " " + SjisToUtf8(name) + " " + SjisToUtf8(genre));
    }
    EXPECT_EQ(digital,
              (std::vector<std::string>{"800 シネマ１１０ 映画", "801 名画座１１０ 映画",
                                        "810 ドラマ１１０ ドラマ", "820 アニメ１１０ アニメ",
                                        "830 音楽１１０ 音楽"}));
}

TEST(GuideSim, EucJpOfEveryCharacterReadsBackAsShiftJis) {
    // Every two-byte JIS X 0208 code of Shift-JIS, and the half-width katakana.
    SjisString all;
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
    EXPECT_EQ(EucToSjis(SjisToEuc(all)), all);
    EXPECT_EQ(SjisToEuc(J("あ")), "\xA4\xA2");
}

}  // namespace
