// Area and channel discovery against the guide-site emulator, and on captured pages.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>

#include "base/field_date_time.h"
#include "fakes.h"
#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"
#include "sim/guide_sim.h"

namespace {

using namespace std::chrono_literals;

// The emulator behind a server of our own, which can drop chosen requests or cut
// the first pages short.
struct DiscoveryRig {
    // sim, served, drop and truncateFirst are all declared before server, so they are built before
    // the handler that reads them can run.
    DiscoveryRig()
        : sim(options()), server([this](const HttpRequest& r) {
              // The first request gets n = 1, so drop = {1, 2} cuts off the first two connections.
              int n = ++served;
              HttpResponse response = sim.handle(r);
              if (drop.count(n)) response.drop = true;
              // With truncateFirst = 2, requests 1 and 2 return half their body: a 1000-byte page
              // arrives as 500 bytes.
              if (n <= truncateFirst) response.body.resize(response.body.size() / 2);
              return response;
          }) {
        // Each site has its own path prefix on the one server, and the tests tell the sites apart
        // by it, for example /tv/... or /sp110/....
        sites.tvGuide = server.baseUrl() + "/tv";
        sites.csAnalog = server.baseUrl() + "/sp";
        sites.csDigital = server.baseUrl() + "/sp110";
    }
    // The emulator's today matches the date of `now`, so the pages it serves fit the dates the
    // queries carry.
    static GuideSimOptions options() {
        GuideSimOptions o;
        o.today = {2026, 12, 12, 0, 0, 0};
        return o;
    }
    // Every discovery in these tests is built from these links, so all of them share the rig's
    // loop, its fixed clock and its site addresses.
    ChannelDiscoveryLinks links() { return {loop, now, sites}; }

    // Starts `d` and waits for its report: 1 done, 2 error, 0 none.
    template <class D>
    int run(D& d) {
        // The callbacks are set again on each call, so a second run of the same discovery reports
        // its own outcome. If neither callback fires within 20 seconds, the result stays 0.
        int outcome = 0;
        d.onDone = [&](auto&) { outcome = 1; };
        d.onError = [&](auto&) { outcome = 2; };
        d.start();
        loop.runUntil([&] { return outcome != 0; }, 20s);
        return outcome;
    }

    GuideSim sim;
    std::atomic<int> served{0};
    std::set<int> drop;  // 1-based request numbers answered with a dropped connection
    // The number of leading requests whose body is cut to half.
    int truncateFirst = 0;
    HttpServer server;
    GuideSiteAddresses sites;
    HeadlessLoop loop;
    // 21:05 on this date gives the queries s_hiduke=20261212 and s_jikan=2105.
    FieldDateTime now{2026, 12, 12, 21, 5};
};

// Name, guide code, number, page, kind, area of each channel.
std::vector<std::string> describe(const ChannelTable& channels) {
    std::vector<std::string> out;
    for (int i = 0; i < channels.count(); ++i) {
        const Channel& c = channels.item(i);
        out.push_back(sjisToUtf8(c.name) + "|" + std::to_string(c.guideCode) + "|" +
                      std::to_string(c.sourceNumber) + "|" + std::to_string(c.pageNo) + "|" +
                      std::to_string(c.mode) + "|" + sjisToUtf8(c.addressNumber) + "|" +
                      sjisToUtf8(c.genreName));
    }
    return out;
}

// The area page is read with a single request carrying the rig's date and time, and its
// three-digit codes come back padded to four digits, as in "0013". The second run ends with three
// areas rather than six, so a new start replaces the earlier list instead of adding to it.
TEST(Discovery, AreasComeFromTheAreaPage) {
    DiscoveryRig rig;
    AreaDiscovery discovery(rig.links());
    ASSERT_EQ(rig.run(discovery), 1);
    ASSERT_EQ(discovery.areas.count(), 3);
    EXPECT_EQ(discovery.areas.item(0).addressNumber, "0013");
    EXPECT_EQ(discovery.areas.item(0).name, J("東京"));
    EXPECT_EQ(discovery.areas.item(1).addressNumber, "0027");
    EXPECT_EQ(discovery.areas.item(2).name, J("愛知"));
    std::vector<HttpRequest> requests = rig.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/tv/areachange/areaselect.php3");
    EXPECT_EQ(requests[0].query, "s_hiduke=20261212&s_jikan=2105&tv=1&force=1");

    // A second start lists them afresh.
    ASSERT_EQ(rig.run(discovery), 1);
    EXPECT_EQ(discovery.areas.count(), 3);
}

// Requests 1 and 2 are both dropped, but only one request ever reaches the server: an area failure
// ends the run with an error and no retry.
TEST(Discovery, AnAreaFailureIsReportedAtOnce) {
    DiscoveryRig rig;
    rig.drop = {1, 2};
    AreaDiscovery discovery(rig.links());
    EXPECT_EQ(rig.run(discovery), 2);
    EXPECT_EQ(rig.server.requestCount(), 1u);
}

// The link marked 999 comes before the ad-banner marker and is not listed. Code 013 appears twice
// and keeps its first name. Each three-digit code gains a leading "0".
TEST(Discovery, AreaLinksGiveCodesAndNamesOnce) {
    SjisString page =
        J("<A href=\"javascript:sendUrl(0,'999')\">広告</A><!-- ad banner ends -->"
          "<A href=\"javascript:sendUrl(0,'013')\">東京</A>"
          "<A href=\"javascript:sendUrl(0,'027')\">大阪</A>"
          "<A href=\"javascript:sendUrl(0,'013')\">東京（再掲）</A>");
    Areas areas;
    parseAreaPage(page, areas);
    ASSERT_EQ(areas.count(), 2);
    EXPECT_EQ(areas.item(0).addressNumber, "0013");
    EXPECT_EQ(areas.item(0).name, J("東京"));
    EXPECT_EQ(areas.item(1).addressNumber, "0027");
}

// The expected table is built from the emulator in the same item order as readItems, so a match
// shows both the content and the order. The counts are 11, 5 and 7 stations.
TEST(Discovery, GridStationsAreFoundOncePerCode) {
    DiscoveryRig rig;
    TerrestrialChannelDiscovery discovery(rig.links());
    discovery.readItems.add("0013", kKindTerrestrial);
    discovery.readItems.add("3001", kKindBsDigital);
    discovery.readItems.add("0027", kKindTerrestrial);  // shares its BS stations with Tokyo
    ASSERT_EQ(rig.run(discovery), 1);

    ChannelTable expected;
    rig.sim.addTvGuideChannels(expected, "0013", kKindTerrestrial);
    rig.sim.addTvGuideChannels(expected, "3001", kKindBsDigital);
    rig.sim.addTvGuideChannels(expected, "0027", kKindTerrestrial);
    EXPECT_EQ(describe(discovery.channels), describe(expected));
    EXPECT_EQ(discovery.channels.count(), 11 + 5 + 7);
    EXPECT_EQ(discovery.channels.item(0).visible, 0);  // the user decides

    // Each area page by page, until a page adds nothing new.
    std::vector<HttpRequest> requests = rig.server.requests();
    std::vector<std::string> asked;
    for (const HttpRequest& r : requests) {
        const std::string& q = r.query;
        // Everything from "&genre" on is dropped, so only the area code and page number are
        // compared.
        asked.push_back(q.substr(0, q.find("&genre")));
    }
    // Every area stops one page after its last useful page. The final request for each area is the
    // page that added nothing.
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "frame=off&tikicd=0013&way=v&page=1", "frame=off&tikicd=0013&way=v&page=2",
                  "frame=off&tikicd=0013&way=v&page=3", "frame=off&tikicd=3001&way=v&page=1",
                  "frame=off&tikicd=3001&way=v&page=2", "frame=off&tikicd=0027&way=v&page=1",
                  "frame=off&tikicd=0027&way=v&page=2", "frame=off&tikicd=0027&way=v&page=3"}));
    EXPECT_EQ(requests[0].path, "/tv/program/gridNormal.php");
    EXPECT_EQ(requests[0].query,
              "frame=off&tikicd=0013&way=v&page=1&genre=all&hour_select=6&s_hiduke=20261212"
              "&s_jikan=2105");
}

// The two half-length bodies are rejected and refetched, and each counts as one retry. The area
// then needs only page 1 and an empty page 2, which makes four requests in all.
TEST(Discovery, AnIncompleteGridPageIsFetchedAgainAndNotParsed) {
    DiscoveryRig rig;
    rig.truncateFirst = 2;
    TerrestrialChannelDiscovery discovery(rig.links());
    discovery.readItems.add("0023", kKindTerrestrial);
    ASSERT_EQ(rig.run(discovery), 1);
    EXPECT_EQ(discovery.retryCount(), 2);
    ChannelTable expected;
    rig.sim.addTvGuideChannels(expected, "0023", kKindTerrestrial);
    EXPECT_EQ(describe(discovery.channels), describe(expected));
    EXPECT_EQ(rig.server.requestCount(), 2u + 2u);  // two cut short, page 1 and page 2
}

// In the first case requests 3, 6 and 8 succeed and serve pages 1 to 3 after five failures. The
// second case also drops request 8, and that sixth failure ends the run.
TEST(Discovery, FiveFailuresInAWholeRunAreTolerated) {
    struct Case {
        std::set<int> drop;
        int outcome;
    } cases[] = {
        {{1, 2, 4, 5, 7}, 1},     // five, spread over the three pages
        {{1, 2, 4, 5, 7, 8}, 2},  // a sixth ends the run
    };
    for (const Case& c : cases) {
        DiscoveryRig rig;
        rig.drop = c.drop;
        TerrestrialChannelDiscovery discovery(rig.links());
        discovery.readItems.add("0013", kKindTerrestrial);
        EXPECT_EQ(rig.run(discovery), c.outcome) << c.drop.size();
        // The sixth failure came on page 3, which has no station of its own.
        EXPECT_EQ(discovery.channels.count(), 11);
    }
}

// The analog list reports mode 1 and the digital list mode 2. Each list is read with one request
// to its own site.
TEST(Discovery, CsChannelListsGiveNumbersNamesAndGenres) {
    DiscoveryRig rig;
    CsAnalogChannelDiscovery analog(rig.links());
    ASSERT_EQ(rig.run(analog), 1);
    ChannelTable expected;
    rig.sim.addCsAnalogChannels(expected);
    EXPECT_EQ(describe(analog.channels), describe(expected));
    EXPECT_EQ(analog.channels.item(0).genreName, J("映画"));
    EXPECT_EQ(analog.mode(), 1);

    CsDigitalChannelDiscovery digital(rig.links());
    ASSERT_EQ(rig.run(digital), 1);
    expected.clear();
    rig.sim.addCsDigitalChannels(expected);
    EXPECT_EQ(describe(digital.channels), describe(expected));
    EXPECT_EQ(digital.channels.item(0).genreName, J("映画"));
    EXPECT_EQ(digital.mode(), 2);

    std::vector<HttpRequest> requests = rig.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/sp/prog/channel/");
    EXPECT_EQ(requests[1].path, "/sp110/prog110/channel/index.html");
}

// Six dropped requests use up all kRetries attempts, and the run fails.
TEST(Discovery, ACsListIsTriedSixTimesThenFails) {
    DiscoveryRig rig;
    rig.drop = {1, 2, 3, 4, 5, 6};
    CsDigitalChannelDiscovery digital(rig.links());
    EXPECT_EQ(rig.run(digital), 2);
    EXPECT_EQ(rig.server.requestCount(), 6u);
    EXPECT_EQ(digital.retryCount(), ChannelDiscovery::kRetries);

    // The server keeps counting across runs, so requests 7 to 11 are the next five. The sixth
    // attempt, request 12, succeeds, which shows the failure count was reset.
    rig.drop = {7, 8, 9, 10, 11};  // a new start counts afresh
    EXPECT_EQ(rig.run(digital), 1);
    EXPECT_EQ(digital.channels.count(), 5);
}

TEST(Discovery, CapturedCsListsParse) {
    SjisString genre;
    ChannelTable channels;
    // Without any "Ch." the list ends at once.
    parseCsAnalogChannelPage(J("<html><!--チャンネル--><span>映画</span></html>"), genre, channels);
    EXPECT_EQ(channels.count(), 0);

    // A channel under two genres is kept once, under the first; a number that is not
    // one is passed over.
    SjisString analog =
        J("<!--チャンネル--><span class=g> 映画 </span>"
          "<a href=\"channel/300.html\">Ch.300</a></span><a "
          "href=\"channel/300.html\">シネマ</a></span>"
          "<a href=\"channel/x.html\">Ch.x</a></span>"
          "<!--チャンネル--><span class=g>再掲</span>"
          "<a href=\"channel/300.html\">Ch.300</a></span><a "
          "href=\"channel/300.html\">シネマ</a></span>"
          "<a href=\"channel/310.html\">Ch.310</a></span><a "
          "href=\"channel/310.html\">劇場</a></span>");
    // genre is passed by reference and carries over between calls, so it is cleared before a new
    // page is parsed.
    genre.clear();
    parseCsAnalogChannelPage(analog, genre, channels);
    // Channel 300 is kept once, under 映画. "Ch.x" has no number and is skipped. Channel 310 takes
    // the later genre 再掲.
    ASSERT_EQ(channels.count(), 2);
    EXPECT_EQ(channels.item(0).name, J("シネマ"));
    EXPECT_EQ(channels.item(0).sourceNumber, 300);
    EXPECT_EQ(channels.item(0).genreName, J("映画"));
    EXPECT_EQ(channels.item(1).genreName, J("再掲"));
    EXPECT_EQ(channels.item(1).mode, kKindCsAnalog);

    // Upper-case cells are read when there are no lower-case ones; a blank-padded
    // alt text names the genre.
    SjisString digital =
        J("<TD colspan=2><IMG alt=\"　映画　\"></TD>"
          "<TD class=no><A href=\"ch800.html\">800</A></TD>"
          "<TD class=nm><A href=\"ch800.html\">シネマ１１０</A></TD>"
          "<TD class=no><A href=\"ch801.html\">801</A></TD><TD class=empty></TD>"
          "<TD class=no><A href=\"ch802.html\">x</A></TD><TD class=nm><A "
          "href=\"ch802.html\">名前</A></TD>");
    channels.clear();
    genre.clear();
    parseCsDigitalChannelPage(digital, genre, channels);
    ASSERT_EQ(channels.count(), 1);
    EXPECT_EQ(channels.item(0).name, J("シネマ１１０"));
    EXPECT_EQ(channels.item(0).sourceNumber, 800);
    EXPECT_EQ(channels.item(0).genreName, J("映画"));
    EXPECT_EQ(channels.item(0).mode, kKindCsDigital);
}

// The second station starts from a bare ` title="b"` segment, not from `<a`, and is still found.
// The "no station" cell adds nothing. The repeated ch=0004 is dropped. ch=0099 has no "Nch" span,
// so it gets source number -1.
TEST(Discovery, EveryTitleSegmentOfAGridCellIsExamined) {
    SjisString page = J(
        "<!--####################番組表/ここから####################-->"
        "<TD><a href=\"s.php?ch=0004\" title=\"a\"><b>日本テレビ</b></a>"
        "<span style=\"color:#FFFFFF;\">4ch</span>"
        " title=\"b\" href=\"s.php?ch=0006\"><b>ＴＢＳ</b><span style=\"color:#FFFFFF;\">6ch</span>"
        "</TD><TD>no station</TD><TD><a href=\"s.php?ch=0004\"><b>重複</b></a></TD>"
        "<TD><a href=\"s.php?ch=0099\"><b>番号なし</b></a></TD>");
    ChannelTable channels;
    DiscoveredChannel item{"0013", kKindTerrestrial};
    // The return value is the number of channels this page added. A second pass over the same page
    // returns 0 because every code is already in the table.
    EXPECT_EQ(parseChannelGridPage(page, item, 1, channels), 3);
    ASSERT_EQ(channels.count(), 3);
    EXPECT_EQ(channels.item(0).guideCode, 4);
    EXPECT_EQ(channels.item(0).sourceNumber, 4);
    EXPECT_EQ(channels.item(1).name, J("ＴＢＳ"));
    EXPECT_EQ(channels.item(1).sourceNumber, 6);
    EXPECT_EQ(channels.item(1).pageNo, 1);
    EXPECT_EQ(channels.item(2).sourceNumber, -1);
    EXPECT_EQ(channels.item(2).genreName, J("地上波・BS・CS"));
    EXPECT_EQ(parseChannelGridPage(page, item, 2, channels), 0);
}

TEST(Discovery, NamesLoseLineBreaksAndSurroundingBlanks) {
    // How a page may wrap a name; each must come out as the name alone.
    const char* wraps[] = {"%s", "\n%s", "%s\r\n", " %s\r", "\r\n　%s \n"};
    for (const char* wrap : wraps) {
        auto wrapped = [&](const char* name) {
            char buffer[128];
            // The wrap is used as the printf format with the name as %s. The 128-byte buffer holds
            // these short names, and snprintf would cut anything longer.
            std::snprintf(buffer, sizeof buffer, J(wrap).c_str(), J(name).c_str());
            return SjisString(buffer);
        };
        SCOPED_TRACE(wrap);
        {
            Areas areas;
            parseAreaPage("<!-- ad banner ends --><A href=\"javascript:sendUrl(0,'013')\">" +
                              wrapped("東京") + "</A>",
                          areas);
            ASSERT_EQ(areas.count(), 1);
            EXPECT_EQ(areas.item(0).name, J("東京"));
        }
        {
            ChannelTable channels;
            DiscoveredChannel item{"0013", kKindTerrestrial};
            parseChannelGridPage(
                J("<!--####################番組表/ここから####################-->") +
                    "<TD><a href=\"s.php?ch=0004\"><b>" + wrapped("日本テレビ") + "</b></a></TD>",
                item, 0, channels);
            ASSERT_EQ(channels.count(), 1);
            EXPECT_EQ(channels.item(0).name, J("日本テレビ"));
        }
        {
            SjisString genre;
            ChannelTable channels;
            parseCsAnalogChannelPage(J("<!--チャンネル--><span class=g>") + wrapped("映画") +
                                         "</span><a href=\"channel/300.html\">Ch.300</a></span>"
                                         "<a href=\"channel/300.html\">" +
                                         wrapped("シネマ") + "</a></span>",
                                     genre, channels);
            ASSERT_EQ(channels.count(), 1);
            EXPECT_EQ(channels.item(0).name, J("シネマ"));
            EXPECT_EQ(channels.item(0).genreName, J("映画"));
        }
        {
            SjisString genre;
            ChannelTable channels;
            parseCsDigitalChannelPage("<td colspan=2><img alt=\"" + wrapped("映画") +
                                          "\"></td><td class=no><a href=\"ch800.html\">800</a>"
                                          "</td><td class=nm><a href=\"ch800.html\">" +
                                          wrapped("シネマ") + "</a></td>",
                                      genre, channels);
            ASSERT_EQ(channels.count(), 1);
            EXPECT_EQ(channels.item(0).name, J("シネマ"));
            EXPECT_EQ(channels.item(0).genreName, J("映画"));
        }
    }
}

// Any form of <br>, upper-case or self-closing, is removed together with the nearby line breaks
// and blanks. Other tags such as <b> stay in the name.
TEST(Discovery, BreakTagsInANameAreLineBreaksToo) {
    struct {
        const char* shown;
        const char* name;
    } cases[] = {
        {"ＮＨＫ<br>総合", "ＮＨＫ総合"},
        {"ＮＨＫ<BR>\r\n総合 ", "ＮＨＫ総合"},
        {" ＮＨＫ<br />総合<br>", "ＮＨＫ総合"},
        {"<b>ＮＨＫ</b>", "<b>ＮＨＫ</b>"},
    };
    for (const auto& c : cases) EXPECT_EQ(discoveredName(J(c.shown)), J(c.name)) << c.shown;
}

// A page index of 0 becomes page=1. The date is written as yyyymmdd and the time as zero-padded
// hhmm, so 4:09 gives 0409.
TEST(Discovery, QueriesCarryTheCurrentDateAndTime) {
    FieldDateTime at{2006, 12, 6, 4, 9};
    EXPECT_EQ(channelGridQuery("0013", 0, at),
              "frame=off&tikicd=0013&way=v&page=1&genre=all&hour_select=6&s_hiduke=20061206"
              "&s_jikan=0409");
    EXPECT_EQ(areaSelectQuery(at), "s_hiduke=20061206&s_jikan=0409&tv=1&force=1");
}

}  // namespace
