// Area and channel discovery against the guide-site emulator, and on captured pages.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>

#include "fakes.h"
#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"
#include "sim/guide_sim.h"
#include "base/field_date_time.h"

namespace {

using namespace std::chrono_literals;

// The emulator behind a server of our own, which can drop chosen requests or cut
// the first pages short.
struct DiscoveryRig {
    DiscoveryRig()
        : sim(Options()), server([this](const HttpRequest& r) {
              int n = ++served;
              HttpResponse response = sim.Handle(r);
              if (drop.count(n)) response.Drop = true;
              if (n <= truncateFirst) response.Body.resize(response.Body.size() / 2);
              return response;
          }) {
        sites.TvGuide = server.BaseUrl() + "/tv";
        sites.CsAnalog = server.BaseUrl() + "/sp";
        sites.CsDigital = server.BaseUrl() + "/sp110";
    }
    static GuideSimOptions Options() {
        GuideSimOptions o;
        o.Today = {2026, 12, 12, 0, 0, 0};
        return o;
    }
    TGetChannelLinks Links() { return {loop, now, sites}; }

    // Starts `d` and waits for its report: 1 done, 2 error, 0 none.
    template <class D>
    int Run(D& d) {
        int outcome = 0;
        d.OnDone = [&](auto&) { outcome = 1; };
        d.OnError = [&](auto&) { outcome = 2; };
        d.Start();
        loop.RunUntil([&] { return outcome != 0; }, 20s);
        return outcome;
    }

    GuideSim sim;
    std::atomic<int> served{0};
    std::set<int> drop;  // 1-based request numbers answered with a dropped connection
    int truncateFirst = 0;
    HttpServer server;
    TGuideSiteAddresses sites;
    HeadlessLoop loop;
    TDateTimeCtrl now{2026, 12, 12, 21, 5};
};

// Name, guide code, number, page, kind, area of each channel.
std::vector<std::string> Describe(const TConfigChannelItems& channels) {
    std::vector<std::string> out;
    for (int i = 0; i < channels.Count(); ++i) {
        const TConfigChannelItem& c = channels.Item(i);
        out.push_back(SjisToUtf8(c.Name) + "|" + std::to_string(c.ChannelTv) + "|" +
                      std::to_string(c.ChannelEx) + "|" + std::to_string(c.PageNo) + "|" +
                      std::to_string(c.Mode) + "|" + SjisToUtf8(c.AdrNo) + "|" +
                      SjisToUtf8(c.GenreName));
    }
    return out;
}

TEST(Discovery, AreasComeFromTheAreaPage) {
    DiscoveryRig rig;
    TGetAddress discovery(rig.Links());
    ASSERT_EQ(rig.Run(discovery), 1);
    ASSERT_EQ(discovery.Areas.Count(), 3);
    EXPECT_EQ(discovery.Areas.Item(0).AdrNo, "0013");
    EXPECT_EQ(discovery.Areas.Item(0).Name, J("東京"));
    EXPECT_EQ(discovery.Areas.Item(1).AdrNo, "0027");
    EXPECT_EQ(discovery.Areas.Item(2).Name, J("愛知"));
    std::vector<HttpRequest> requests = rig.server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Path, "/tv/areachange/areaselect.php3");
    EXPECT_EQ(requests[0].Query, "s_hiduke=20261212&s_jikan=2105&tv=1&force=1");

    // A second start lists them afresh.
    ASSERT_EQ(rig.Run(discovery), 1);
    EXPECT_EQ(discovery.Areas.Count(), 3);
}

TEST(Discovery, AnAreaFailureIsReportedAtOnce) {
    DiscoveryRig rig;
    rig.drop = {1, 2};
    TGetAddress discovery(rig.Links());
    EXPECT_EQ(rig.Run(discovery), 2);
    EXPECT_EQ(rig.server.RequestCount(), 1u);
}

TEST(Discovery, AreaLinksGiveCodesAndNamesOnce) {
    SjisString page =
        J("<A href=\"javascript:sendUrl(0,'999')\">広告</A><!-- ad banner ends -->"
          "<A href=\"javascript:sendUrl(0,'013')\">東京</A>"
          "<A href=\"javascript:sendUrl(0,'027')\">大阪</A>"
          "<A href=\"javascript:sendUrl(0,'013')\">東京（再掲）</A>");
    TGetAddressItems areas;
    ParseAreaPage(page, areas);
    ASSERT_EQ(areas.Count(), 2);
    EXPECT_EQ(areas.Item(0).AdrNo, "0013");
    EXPECT_EQ(areas.Item(0).Name, J("東京"));
    EXPECT_EQ(areas.Item(1).AdrNo, "0027");
}

TEST(Discovery, GridStationsAreFoundOncePerCode) {
    DiscoveryRig rig;
    TGetChannel discovery(rig.Links());
    discovery.ReadItems.Add("0013", kKindTerrestrial);
    discovery.ReadItems.Add("3001", kKindBsDigital);
    discovery.ReadItems.Add("0027", kKindTerrestrial);  // shares its BS stations with Tokyo
    ASSERT_EQ(rig.Run(discovery), 1);

    TConfigChannelItems expected;
    rig.sim.AddTvGuideChannels(expected, "0013", kKindTerrestrial);
    rig.sim.AddTvGuideChannels(expected, "3001", kKindBsDigital);
    rig.sim.AddTvGuideChannels(expected, "0027", kKindTerrestrial);
    EXPECT_EQ(Describe(discovery.Channels), Describe(expected));
    EXPECT_EQ(discovery.Channels.Count(), 11 + 5 + 7);
    EXPECT_EQ(discovery.Channels.Item(0).Visible, 0);  // the user decides

    // Each area page by page, until a page adds nothing new.
    std::vector<HttpRequest> requests = rig.server.Requests();
    std::vector<std::string> asked;
    for (const HttpRequest& r : requests) {
        const std::string& q = r.Query;
        asked.push_back(q.substr(0, q.find("&genre")));
    }
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "frame=off&tikicd=0013&way=v&page=1", "frame=off&tikicd=0013&way=v&page=2",
                  "frame=off&tikicd=0013&way=v&page=3", "frame=off&tikicd=3001&way=v&page=1",
                  "frame=off&tikicd=3001&way=v&page=2", "frame=off&tikicd=0027&way=v&page=1",
                  "frame=off&tikicd=0027&way=v&page=2", "frame=off&tikicd=0027&way=v&page=3"}));
    EXPECT_EQ(requests[0].Path, "/tv/program/gridNormal.php");
    EXPECT_EQ(requests[0].Query,
              "frame=off&tikicd=0013&way=v&page=1&genre=all&hour_select=6&s_hiduke=20261212"
              "&s_jikan=2105");
}

TEST(Discovery, AnIncompleteGridPageIsFetchedAgainAndNotParsed) {
    DiscoveryRig rig;
    rig.truncateFirst = 2;
    TGetChannel discovery(rig.Links());
    discovery.ReadItems.Add("0023", kKindTerrestrial);
    ASSERT_EQ(rig.Run(discovery), 1);
    EXPECT_EQ(discovery.RetryCount(), 2);
    TConfigChannelItems expected;
    rig.sim.AddTvGuideChannels(expected, "0023", kKindTerrestrial);
    EXPECT_EQ(Describe(discovery.Channels), Describe(expected));
    EXPECT_EQ(rig.server.RequestCount(), 2u + 2u);  // two cut short, page 1 and page 2
}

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
        TGetChannel discovery(rig.Links());
        discovery.ReadItems.Add("0013", kKindTerrestrial);
        EXPECT_EQ(rig.Run(discovery), c.outcome) << c.drop.size();
        // The sixth failure came on page 3, which has no station of its own.
        EXPECT_EQ(discovery.Channels.Count(), 11);
    }
}

TEST(Discovery, CsChannelListsGiveNumbersNamesAndGenres) {
    DiscoveryRig rig;
    TGetChannelCsAnalog analog(rig.Links());
    ASSERT_EQ(rig.Run(analog), 1);
    TConfigChannelItems expected;
    rig.sim.AddCsAnalogChannels(expected);
    EXPECT_EQ(Describe(analog.Channels), Describe(expected));
    EXPECT_EQ(analog.Channels.Item(0).GenreName, J("映画"));
    EXPECT_EQ(analog.Mode(), 1);

    TGetChannelCsDigital digital(rig.Links());
    ASSERT_EQ(rig.Run(digital), 1);
    expected.Clear();
    rig.sim.AddCsDigitalChannels(expected);
    EXPECT_EQ(Describe(digital.Channels), Describe(expected));
    EXPECT_EQ(digital.Channels.Item(0).GenreName, J("映画"));
    EXPECT_EQ(digital.Mode(), 2);

    std::vector<HttpRequest> requests = rig.server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Path, "/sp/prog/channel/");
    EXPECT_EQ(requests[1].Path, "/sp110/prog110/channel/index.html");
}

TEST(Discovery, ACsListIsTriedSixTimesThenFails) {
    DiscoveryRig rig;
    rig.drop = {1, 2, 3, 4, 5, 6};
    TGetChannelCsDigital digital(rig.Links());
    EXPECT_EQ(rig.Run(digital), 2);
    EXPECT_EQ(rig.server.RequestCount(), 6u);
    EXPECT_EQ(digital.RetryCount(), TGetChannelStanderd::kRetries);

    rig.drop = {7, 8, 9, 10, 11};  // a new start counts afresh
    EXPECT_EQ(rig.Run(digital), 1);
    EXPECT_EQ(digital.Channels.Count(), 5);
}

TEST(Discovery, CapturedCsListsParse) {
    SjisString genre;
    TConfigChannelItems channels;
    // Without any "Ch." the list ends at once.
    ParseCsAnalogChannelPage(J("<html><!--チャンネル--><span>映画</span></html>"), genre, channels);
    EXPECT_EQ(channels.Count(), 0);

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
    genre.clear();
    ParseCsAnalogChannelPage(analog, genre, channels);
    ASSERT_EQ(channels.Count(), 2);
    EXPECT_EQ(channels.Item(0).Name, J("シネマ"));
    EXPECT_EQ(channels.Item(0).ChannelEx, 300);
    EXPECT_EQ(channels.Item(0).GenreName, J("映画"));
    EXPECT_EQ(channels.Item(1).GenreName, J("再掲"));
    EXPECT_EQ(channels.Item(1).Mode, kKindCsAnalog);

    // Upper-case cells are read when there are no lower-case ones; a blank-padded
    // alt text names the genre.
    SjisString digital =
        J("<TD colspan=2><IMG alt=\"　映画　\"></TD>"
          "<TD class=no><A href=\"ch800.html\">800</A></TD>"
          "<TD class=nm><A href=\"ch800.html\">シネマ１１０</A></TD>"
          "<TD class=no><A href=\"ch801.html\">801</A></TD><TD class=empty></TD>"
          "<TD class=no><A href=\"ch802.html\">x</A></TD><TD class=nm><A "
          "href=\"ch802.html\">名前</A></TD>");
    channels.Clear();
    genre.clear();
    ParseCsDigitalChannelPage(digital, genre, channels);
    ASSERT_EQ(channels.Count(), 1);
    EXPECT_EQ(channels.Item(0).Name, J("シネマ１１０"));
    EXPECT_EQ(channels.Item(0).ChannelEx, 800);
    EXPECT_EQ(channels.Item(0).GenreName, J("映画"));
    EXPECT_EQ(channels.Item(0).Mode, kKindCsDigital);
}

TEST(Discovery, EveryTitleSegmentOfAGridCellIsExamined) {
    SjisString page = J(
        "<!--####################番組表/ここから####################-->"
        "<TD><a href=\"s.php?ch=0004\" title=\"a\"><b>日本テレビ</b></a>"
        "<span style=\"color:#FFFFFF;\">4ch</span>"
        " title=\"b\" href=\"s.php?ch=0006\"><b>ＴＢＳ</b><span style=\"color:#FFFFFF;\">6ch</span>"
        "</TD><TD>no station</TD><TD><a href=\"s.php?ch=0004\"><b>重複</b></a></TD>"
        "<TD><a href=\"s.php?ch=0099\"><b>番号なし</b></a></TD>");
    TConfigChannelItems channels;
    TGetChannelReadItem item{"0013", kKindTerrestrial};
    EXPECT_EQ(ParseChannelGridPage(page, item, 1, channels), 3);
    ASSERT_EQ(channels.Count(), 3);
    EXPECT_EQ(channels.Item(0).ChannelTv, 4);
    EXPECT_EQ(channels.Item(0).ChannelEx, 4);
    EXPECT_EQ(channels.Item(1).Name, J("ＴＢＳ"));
    EXPECT_EQ(channels.Item(1).ChannelEx, 6);
    EXPECT_EQ(channels.Item(1).PageNo, 1);
    EXPECT_EQ(channels.Item(2).ChannelEx, -1);
    EXPECT_EQ(channels.Item(2).GenreName, J("地上波・BS・CS"));
    EXPECT_EQ(ParseChannelGridPage(page, item, 2, channels), 0);
}

TEST(Discovery, QueriesCarryTheCurrentDateAndTime) {
    TDateTimeCtrl at{2006, 12, 6, 4, 9};
    EXPECT_EQ(ChannelGridQuery("0013", 0, at),
              "frame=off&tikicd=0013&way=v&page=1&genre=all&hour_select=6&s_hiduke=20061206"
              "&s_jikan=0409");
    EXPECT_EQ(AreaSelectQuery(at), "s_hiduke=20061206&s_jikan=0409&tv=1&force=1");
}

}  // namespace
