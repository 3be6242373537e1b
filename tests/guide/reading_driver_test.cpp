// The guide reading driver against the guide-site emulator.

#include <gtest/gtest.h>

#include <algorithm>

#include "driver_rig.h"
#include "base/keyed_record.h"

namespace {

// Ticks until every reader has reached its end bound.
void ReadToEnd(DriverRig& rig) {
    ASSERT_TRUE(rig.RunUntil([&] { return rig.driver->ReachedEndBound(); }))
        << "tv " << FormatShortDateTime(rig.driver->TvGuide().Position().ToDateTime()) << " csa "
        << FormatShortDateTime(rig.driver->CsAnalog().Position().ToDateTime());
}

TEST(TvSchedule, BoundsAreKeptCurrentButNothingIsRequestedBeforeActivation) {
    DriverRig rig;
    rig.SetClock({2026, 12, 10, 2, 30, 0});  // before 04:00: today's guide day is the 9th
    TTvSchedule& driver = rig.MakeDriver();
    EXPECT_EQ(driver.LastMinute(), -1);
    for (int i = 0; i < 5; ++i) rig.Tick();
    for (int r = 0; r < TTvSchedule::kReaderCount; ++r)
        EXPECT_EQ(driver.Reader(r).EndBound.Compare(TDataTvDateTime(2026, 12, 12, 4, 0)), 0) << r;
    EXPECT_EQ(driver.LastMinute(), 30);
    EXPECT_EQ(rig.sim.Server()->RequestCount(), 0u);
    EXPECT_FALSE(driver.ReachedEndBound());

    // A changed number of days counts from the next minute on.
    rig.config->TvReadDay = 5;
    rig.Tick();
    EXPECT_EQ(driver.Reader(0).EndBound.Day, 12);
    rig.SetClock({2026, 12, 10, 2, 31, 0});
    rig.Tick();
    for (int r = 0; r < TTvSchedule::kReaderCount; ++r)
        EXPECT_EQ(driver.Reader(r).EndBound.Compare(TDataTvDateTime(2026, 12, 14, 4, 0)), 0) << r;
    EXPECT_EQ(rig.sim.Server()->RequestCount(), 0u);
}

TEST(TvSchedule, AThreeDayFetchFillsTheCacheWithEveryProgrammeOnce) {
    DriverRig rig;
    rig.config->TvReadDay = 3;
    TTvSchedule& driver = rig.MakeDriver();
    driver.SetActive(true);
    ReadToEnd(rig);

    std::multiset<ProgrammeKey> expected = rig.Expected(3);
    ASSERT_GT(expected.size(), 1000u);
    for (const ProgrammeKey& k : expected) ASSERT_EQ(expected.count(k), 1u);
    std::multiset<ProgrammeKey> cached = CachedProgrammes(*rig.cache);
    EXPECT_EQ(cached.size(), expected.size());
    std::vector<ProgrammeKey> missing, extra;
    std::set_difference(expected.begin(), expected.end(), cached.begin(), cached.end(),
                        std::back_inserter(missing));
    std::set_difference(cached.begin(), cached.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first on channel "
                                 << std::get<0>(missing.front());
    EXPECT_TRUE(extra.empty()) << extra.size() << " extra, first on channel "
                               << std::get<0>(extra.front());
    EXPECT_TRUE(rig.cache->Modified());

    // Each page once: 3 terrestrial groups x 12 slots, 6 + 5 CS channels x 3 days.
    std::vector<SeenRequest> requests = SheetRequests(*rig.sim.Server());
    EXPECT_EQ(requests.size(), 3u * 12 + 6 * 3 + 5 * 3);
    EXPECT_EQ(driver.PagesMerged(), static_cast<int>(requests.size()));
    // The readers said what they did, through the driver.
    EXPECT_EQ(rig.Count(J("ON TV JAPANから12月12日 04時0013-0を呼び出し")), 1);
    EXPECT_EQ(rig.Count(J("スカパーから12月14日 04時360を呼び出し")), 1);

    // Nothing more is asked for once the end is reached.
    size_t before = rig.sim.Server()->RequestCount();
    for (int i = 0; i < 20; ++i) rig.Tick();
    EXPECT_EQ(rig.sim.Server()->RequestCount(), before);
}

TEST(TvSchedule, ReadersStayStillWhileTheCacheLoads) {
    DriverRig rig;
    {
        // A cache file long enough to need a second load slice.
        TDataTvItemsEx earlier(*rig.now, rig.timers, rig.config->ChannelItems, rig.dir.path());
        for (int i = 0; i < 150; ++i) {
            auto p = std::make_unique<TDataTvItem>();
            p->Channel = 0;
            p->Title = "x";
            p->DateTimeStart = TDataTvDateTime(2026, 12, 20, 4, 0);
            p->DateTimeStart.IncMinutes(i);
            p->DateTimeStop = p->DateTimeStart;
            p->DateTimeStop.IncMinutes(1);
            earlier.AddItem(std::move(p));
        }
        earlier.Save();
    }
    TTvSchedule& driver = rig.MakeDriver();
    driver.SetActive(true);
    ASSERT_EQ(rig.cache->Load(), 4);
    ASSERT_TRUE(rig.cache->Loading());
    ASSERT_EQ(rig.cache->Count(), TDataTvItemsEx::kLoadStepLines);
    for (int i = 0; i < 5; ++i) rig.Tick();
    EXPECT_EQ(rig.sim.Server()->RequestCount(), 0u);

    rig.timers.Tick(TDataTvItemsEx::kLoadIntervalMs);
    ASSERT_FALSE(rig.cache->Loading());
    rig.Tick();
    EXPECT_EQ(rig.sim.Server()->RequestCount(), 3u);  // one page per reader
}

TEST(TvSchedule, SwitchingOnTwiceStartsReadingOnce) {
    DriverRig rig;
    TTvSchedule& driver = rig.MakeDriver();
    driver.SetActive(true);
    ASSERT_TRUE(rig.RunUntil([&] { return driver.TvGuide().GroupIndex() == 1; }));
    driver.SetActive(true);  // no new start: the group list is not begun again
    EXPECT_EQ(driver.TvGuide().GroupIndex(), 1);

    driver.SetActive(false);
    size_t before = rig.sim.Server()->RequestCount();
    for (int i = 0; i < 30; ++i) rig.Tick();
    EXPECT_EQ(rig.sim.Server()->RequestCount(), before);
    EXPECT_TRUE(rig.timers.Tick(TTvSchedule::kIntervalMs) > 0);  // the timer still runs
}

TEST(TvSchedule, ARestartResumesAtTheStoredPositions) {
    DriverRig rig;
    rig.config->TvReadDay = 200;  // the CS readers stay busy too
    rig.MakeDriver().SetActive(true);
    // Read into the second day.
    ASSERT_TRUE(rig.RunUntil([&] {
        return rig.driver->TvGuide().Position().Compare(TDataTvDateTime(2026, 12, 13, 10, 0)) >=
                   0 &&
               !rig.driver->TvGuide().Waiting() && !rig.AwaitingNetwork();
    }));
    const TDataTvDateTime tvAt = rig.driver->TvGuide().Position();
    const int tvGroup = rig.driver->TvGuide().GroupIndex();
    const TDataTvDateTime csaAt = rig.driver->CsAnalog().Position();
    const int csaIndex = rig.driver->CsAnalog().ListIndex();
    const TDataTvDateTime csdAt = rig.driver->CsDigital().Position();
    const int csdIndex = rig.driver->CsDigital().ListIndex();
    ASSERT_GT(csaAt.Compare(TDataTvDateTime(2026, 12, 13, 4, 0)), 0);
    rig.driver.reset();  // saves "TvRead"

    const TStringListEx* section = rig.save->Store().Section("TvRead");
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->Count(), 4);
    EXPECT_EQ((*section)[0], "Version=3");
    TStringListEx tvState;
    tvState.SplitFields((*section)[1]);
    EXPECT_EQ(tvState.ReadDateTime("GetDateTimeTvGuide", {}), tvAt.ToDateTime());

    const size_t firstNew = rig.sim.Server()->RequestCount();
    TTvSchedule& again = rig.MakeDriver();
    EXPECT_EQ(again.TvGuide().Position().Compare(tvAt), 0);
    EXPECT_EQ(again.CsAnalog().Position().Compare(csaAt), 0);
    EXPECT_EQ(again.CsAnalog().ListIndex(), csaIndex);
    EXPECT_EQ(again.CsDigital().Position().Compare(csdAt), 0);
    EXPECT_EQ(again.CsDigital().ListIndex(), csdIndex);
    again.SetActive(true);
    for (int i = 0; i < 60; ++i) rig.Tick();

    std::vector<SeenRequest> seen = SheetRequests(*rig.sim.Server(), firstNew);
    char slot[32];
    std::snprintf(slot, sizeof slot, "%04d%02d%02d %02d%02d", tvAt.Yer, tvAt.Mon, tvAt.Day,
                  tvAt.Hou, tvAt.Min);
    auto firstOf = [&](const std::string& site) {
        for (const SeenRequest& r : seen)
            if (r.Site == site) return r;
        return SeenRequest{};
    };
    // The slot goes on from its first group: the group list starts again on activation.
    EXPECT_EQ(firstOf("tv").Day, slot) << "group " << tvGroup;
    EXPECT_EQ(firstOf("tv").Channel, "0013-1");
    for (const SeenRequest& r : seen) {
        if (r.Site != "tv") continue;
        EXPECT_GE(r.Day, std::string(slot)) << "an earlier slot read again";
    }
    auto sheetDay = [](const TDateTimeCtrl& d) {
        return std::to_string(d.Mon) + "-" + std::to_string(d.Day) + "-" + std::to_string(d.Yer);
    };
    EXPECT_EQ(firstOf("csa").Day, sheetDay(csaAt));
    EXPECT_EQ(firstOf("csa").Channel,
              std::to_string(again.CsAnalog().Channels().Item(csaIndex).ChannelEx));
    EXPECT_EQ(firstOf("csd").Day, sheetDay(csdAt));
    EXPECT_EQ(firstOf("csd").Channel,
              std::to_string(again.CsDigital().Channels().Item(csdIndex).ChannelEx));
}

TEST(TvSchedule, RefreshStartsFromTodayWithAnEmptyCache) {
    DriverRig rig;
    // Positions stored two days ahead.
    TStringListEx tv, csa, csd;
    tv.WriteDateTime("GetDateTimeTvGuide", {2026, 12, 14, 16, 0, 0});
    csa.WriteDateTime("GetDateTimeCsAnalog", {2026, 12, 14, 4, 0, 0});
    csa.WriteInteger("ChannelIndexCsAnalog", 3);
    csd.WriteDateTime("GetDateTimeCsDigital", {2026, 12, 14, 4, 0, 0});
    csd.WriteInteger("ChannelIndexCsDigital", 1);
    // A line beyond the readers belongs to no one.
    rig.save->Store().SetSection(
        "TvRead", std::vector<SjisString>{"Version=3", tv.JoinFields(), csa.JoinFields(),
                                          csd.JoinFields(), "Junk=1"});
    rig.config->TvReadDay = 5;
    TTvSchedule& driver = rig.MakeDriver();
    driver.SetActive(true);
    ASSERT_TRUE(rig.RunUntil([&] { return driver.PagesMerged() >= 6; }));
    std::vector<SeenRequest> seen = SheetRequests(*rig.sim.Server());
    ASSERT_FALSE(seen.empty());
    for (const SeenRequest& r : seen)
        EXPECT_TRUE(r.Day.substr(0, 8) == "20261214" || r.Day == "12-14-2026") << r.Day;
    ASSERT_GT(rig.cache->Count(), 0);

    driver.Refresh();
    EXPECT_EQ(rig.cache->Count(), 0);
    EXPECT_TRUE(rig.cache->Modified());
    const size_t firstNew = rig.sim.Server()->RequestCount();
    ASSERT_TRUE(
        rig.RunUntil([&] { return SheetRequests(*rig.sim.Server(), firstNew).size() >= 6; }));
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.AwaitingNetwork(); }));
    seen = SheetRequests(*rig.sim.Server(), firstNew);
    for (const SeenRequest& r : seen) {
        if (r.Site == "tv")
            EXPECT_EQ(r.Day, "20261212 0400");
        else
            EXPECT_EQ(r.Day, "12-12-2026");
    }
    // Only programmes of the new reading are cached.
    for (int i = 0; i < rig.cache->Count(); ++i)
        EXPECT_LT(rig.cache->Item(i).DateTimeStart.Compare(TDataTvDateTime(2026, 12, 13, 10, 0)),
                  0);
}

TEST(TvSchedule, AFailingSiteIsRetriedAndNeverStopsTheOtherReaders) {
    DriverRig rig;
    GuideSim dead(DriverRig::Options(7));
    dead.Start();
    TGuideSiteAddresses sites = rig.sim.Sites();
    sites.CsAnalog = dead.Sites().CsAnalog;
    dead.Stop();  // nothing listens there any more
    rig.PointSettingsAt(sites);
    rig.config->TvReadDay = 1;
    TTvSchedule& driver = rig.MakeDriver();
    driver.SetActive(true);
    ASSERT_TRUE(rig.RunUntil([&] {
        return driver.LastMinute() >= 0 &&
               driver.TvGuide().Position().Compare(driver.TvGuide().EndBound) >= 0 &&
               !driver.TvGuide().Waiting() &&
               driver.CsDigital().Position().Compare(driver.CsDigital().EndBound) >= 0;
    }));
    // The CS analogue reader asked again and again, six tries per round.
    EXPECT_EQ(driver.CsAnalog().Position().Compare(TDataTvDateTime(2026, 12, 12, 4, 0)), 0);
    EXPECT_GE(rig.Count(J("スカパーのデータ受信に失敗")), 2 * TGetTvCs::kTries);
    EXPECT_FALSE(driver.ReachedEndBound());
}

TEST(TvSchedule, AStoppedOrTruncatingSiteIsReadCompletelyOnceItRecovers) {
    DriverRig rig;
    rig.config->TvReadDay = 2;
    TTvSchedule& driver = rig.MakeDriver();
    driver.SetActive(true);
    ASSERT_TRUE(rig.RunUntil([&] { return driver.PagesMerged() >= 5; }));

    rig.sim.SetTruncate(true);  // pages end early, without their end markers
    const int merged = driver.PagesMerged();
    ASSERT_TRUE(
        rig.RunUntil([&] { return rig.Count(J("ON TV JAPANのデータを受信")) > merged + 3; }));
    for (int i = 0; i < 40; ++i) rig.Tick();
    rig.sim.SetTruncate(false);

    rig.sim.Stop();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Count(J("ON TV JAPANのデータ受信に失敗")) >= 3; }));
    EXPECT_GE(rig.Count(J("スカパー! 110のデータ受信に失敗")), TGetTvCs::kTries);
    rig.sim.Start();  // the same port again

    ReadToEnd(rig);
    EXPECT_EQ(CachedProgrammes(*rig.cache), rig.Expected(2));
}

}  // namespace
