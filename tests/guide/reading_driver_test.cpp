// The guide reading driver against the guide-site emulator.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/keyed_record.h"
#include "driver_rig.h"

namespace {

// Ticks until every reader has reached its end bound.
void readToEnd(DriverRig& rig) {
    // An ASSERT in a void helper returns only from the helper, not from the calling test. The
    // failure message prints the TV and CS analogue positions to show which reader stalled.
    ASSERT_TRUE(rig.runUntil([&] { return rig.driver->reachedEndBound(); }))
        << "tv " << formatShortDateTime(rig.driver->tvGuide().position().toDateTime()) << " csa "
        << formatShortDateTime(rig.driver->csAnalog().position().toDateTime());
}

// At 02:30 the guide day is still the 9th, so with the default day count every end bound is 04:00
// on the 12th (9 + 3). lastMinute stays -1 until the first tick records minute 30. Without
// setActive no page is ever requested.
TEST(ReadingDriver, BoundsAreKeptCurrentButNothingIsRequestedBeforeActivation) {
    DriverRig rig;
    rig.setClock({2026, 12, 10, 2, 30, 0});  // before 04:00: today's guide day is the 9th
    GuideReadingDriver& driver = rig.makeDriver();
    EXPECT_EQ(driver.lastMinute(), -1);
    for (int i = 0; i < 5; ++i) rig.tick();
    for (int r = 0; r < GuideReadingDriver::kReaderCount; ++r)
        EXPECT_EQ(driver.reader(r).endBound.compare(ProgrammeTime(2026, 12, 12, 4, 0)), 0) << r;
    EXPECT_EQ(driver.lastMinute(), 30);
    EXPECT_EQ(rig.sim.server()->requestCount(), 0u);
    EXPECT_FALSE(driver.reachedEndBound());

    // A changed number of days counts from the next minute on.
    rig.config->readDays = 5;
    rig.tick();
    EXPECT_EQ(driver.reader(0).endBound.day, 12);
    rig.setClock({2026, 12, 10, 2, 31, 0});
    rig.tick();
    for (int r = 0; r < GuideReadingDriver::kReaderCount; ++r)
        EXPECT_EQ(driver.reader(r).endBound.compare(ProgrammeTime(2026, 12, 14, 4, 0)), 0) << r;
    EXPECT_EQ(rig.sim.server()->requestCount(), 0u);
}

TEST(ReadingDriver, AThreeDayFetchFillsTheCacheWithEveryProgrammeOnce) {
    DriverRig rig;
    rig.config->readDays = 3;
    GuideReadingDriver& driver = rig.makeDriver();
    driver.setActive(true);
    readToEnd(rig);

    std::multiset<ProgrammeKey> expected = rig.expected(3);
    // Every expected key must occur once, so the multiset comparisons below also catch duplicates
    // in the cache.
    ASSERT_GT(expected.size(), 1000u);
    for (const ProgrammeKey& k : expected) ASSERT_EQ(expected.count(k), 1u);
    std::multiset<ProgrammeKey> cached = cachedProgrammes(*rig.cache);
    EXPECT_EQ(cached.size(), expected.size());
    std::vector<ProgrammeKey> missing, extra;
    std::set_difference(expected.begin(), expected.end(), cached.begin(), cached.end(),
                        std::back_inserter(missing));
    std::set_difference(cached.begin(), cached.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    // gtest evaluates the streamed message only on failure, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first on channel "
                                 << std::get<0>(missing.front());
    EXPECT_TRUE(extra.empty()) << extra.size() << " extra, first on channel "
                               << std::get<0>(extra.front());
    EXPECT_TRUE(rig.cache->modified());

    // Each page once: 3 terrestrial groups x 12 slots, 6 + 5 CS channels x 3 days.
    std::vector<SeenRequest> requests = sheetRequests(*rig.sim.server());
    // 36 + 18 + 15 = 69 pages. pagesMerged must equal this, so no page was merged twice and none
    // was dropped.
    EXPECT_EQ(requests.size(), 3u * 12 + 6 * 3 + 5 * 3);
    EXPECT_EQ(driver.pagesMerged(), static_cast<int>(requests.size()));
    // The readers said what they did, through the driver.
    EXPECT_EQ(rig.count(J("ON TV JAPANから12月12日 04時0013-0を呼び出し")), 1);
    EXPECT_EQ(rig.count(J("スカパーから12月14日 04時360を呼び出し")), 1);

    // Nothing more is asked for once the end is reached.
    size_t before = rig.sim.server()->requestCount();
    for (int i = 0; i < 20; ++i) rig.tick();
    EXPECT_EQ(rig.sim.server()->requestCount(), before);
}

// 150 one-minute programmes in the saved cache. With a load budget of zero, each timer slice reads
// one line, so loading stays in progress across many ticks.
TEST(ReadingDriver, ReadersStayStillWhileTheCacheLoads) {
    DriverRig rig;
    {
        // A cache file long enough to need a second load slice.
        GuideCache earlier(*rig.now, rig.timers, rig.config->channels, rig.dir.path());
        for (int i = 0; i < 150; ++i) {
            auto p = std::make_unique<Programme>();
            p->channel = 0;
            p->title = "x";
            p->dateTimeStart = ProgrammeTime(2026, 12, 20, 4, 0);
            p->dateTimeStart.incMinutes(i);
            p->dateTimeStop = p->dateTimeStart;
            p->dateTimeStop.incMinutes(1);
            earlier.addItem(std::move(p));
        }
        earlier.save();
    }
    GuideReadingDriver& driver = rig.makeDriver();
    driver.setActive(true);
    rig.cache->setLoadBudget(std::chrono::microseconds(0));  // one line per slice
    ASSERT_EQ(rig.cache->load(), 4);
    ASSERT_TRUE(rig.cache->loading());
    ASSERT_EQ(rig.cache->count(), 1);
    // While the cache is still loading, driver ticks request nothing.
    for (int i = 0; i < 5; ++i) rig.tick();
    EXPECT_EQ(rig.sim.server()->requestCount(), 0u);

    while (rig.cache->loading()) ASSERT_EQ(rig.timers.tick(GuideCache::kLoadIntervalMs), 1);
    ASSERT_EQ(rig.cache->count(), 150);
    rig.tick();
    // Once all 150 programmes are in, the next tick starts every reader, one page each.
    EXPECT_EQ(rig.sim.server()->requestCount(), 3u);  // one page per reader
}

// A second setActive(true) must not restart the group list. After setActive(false) no requests
// follow, yet the driver's timer keeps firing.
TEST(ReadingDriver, SwitchingOnTwiceStartsReadingOnce) {
    DriverRig rig;
    GuideReadingDriver& driver = rig.makeDriver();
    driver.setActive(true);
    ASSERT_TRUE(rig.runUntil([&] { return driver.tvGuide().groupIndex() == 1; }));
    driver.setActive(true);  // no new start: the group list is not begun again
    EXPECT_EQ(driver.tvGuide().groupIndex(), 1);

    driver.setActive(false);
    size_t before = rig.sim.server()->requestCount();
    for (int i = 0; i < 30; ++i) rig.tick();
    EXPECT_EQ(rig.sim.server()->requestCount(), before);
    EXPECT_TRUE(rig.timers.tick(GuideReadingDriver::kIntervalMs) > 0);  // the timer still runs
}

// With readDays at 200, the CS readers are still mid-list when the driver is destroyed. The wait
// also requires that nothing is pending on the network, so the saved positions match what was last
// read.
TEST(ReadingDriver, ARestartResumesAtTheStoredPositions) {
    DriverRig rig;
    rig.config->readDays = 200;  // the CS readers stay busy too
    rig.makeDriver().setActive(true);
    // Read into the second day.
    ASSERT_TRUE(rig.runUntil([&] {
        return rig.driver->tvGuide().position().compare(ProgrammeTime(2026, 12, 13, 10, 0)) >= 0 &&
               !rig.driver->tvGuide().waiting() && !rig.awaitingNetwork();
    }));
    const ProgrammeTime tvAt = rig.driver->tvGuide().position();
    const int tvGroup = rig.driver->tvGuide().groupIndex();
    const ProgrammeTime csaAt = rig.driver->csAnalog().position();
    const int csaIndex = rig.driver->csAnalog().listIndex();
    const ProgrammeTime csdAt = rig.driver->csDigital().position();
    const int csdIndex = rig.driver->csDigital().listIndex();
    ASSERT_GT(csaAt.compare(ProgrammeTime(2026, 12, 13, 4, 0)), 0);
    // Destroying the driver writes TvRead: a version line and then one line per reader, four lines
    // in all.
    rig.driver.reset();  // saves "TvRead"

    const KeyedRecord* section = rig.save->store().section("TvRead");
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->count(), 4);
    EXPECT_EQ((*section)[0], "Version=3");
    KeyedRecord tvState;
    tvState.splitFields((*section)[1]);
    EXPECT_EQ(tvState.readDateTime("GetDateTimeTvGuide", {}), tvAt.toDateTime());

    const size_t firstNew = rig.sim.server()->requestCount();
    GuideReadingDriver& again = rig.makeDriver();
    EXPECT_EQ(again.tvGuide().position().compare(tvAt), 0);
    EXPECT_EQ(again.csAnalog().position().compare(csaAt), 0);
    EXPECT_EQ(again.csAnalog().listIndex(), csaIndex);
    EXPECT_EQ(again.csDigital().position().compare(csdAt), 0);
    EXPECT_EQ(again.csDigital().listIndex(), csdIndex);
    again.setActive(true);
    for (int i = 0; i < 60; ++i) rig.tick();

    std::vector<SeenRequest> seen = sheetRequests(*rig.sim.server(), firstNew);
    // The slot is formatted as the TV site's day field, YYYYMMDD HHMM. This fixed-width text sorts
    // in time order, so the string comparison below works.
    char slot[32];
    std::snprintf(slot, sizeof slot, "%04d%02d%02d %02d%02d", tvAt.year, tvAt.month, tvAt.day,
                  tvAt.hour, tvAt.minute);
    auto firstOf = [&](const std::string& site) {
        for (const SeenRequest& r : seen)
            if (r.site == site) return r;
        return SeenRequest{};
    };
    // The slot goes on from its first group: the group list starts again on activation.
    EXPECT_EQ(firstOf("tv").day, slot) << "group " << tvGroup;
    EXPECT_EQ(firstOf("tv").channel, "0013-1");
    for (const SeenRequest& r : seen) {
        if (r.site != "tv") continue;
        EXPECT_GE(r.day, std::string(slot)) << "an earlier slot read again";
    }
    // CS sheets name the day as month-day-year without zero padding, matching the csa and csd day
    // field.
    auto sheetDay = [](const FieldDateTime& d) {
        return std::to_string(d.month) + "-" + std::to_string(d.day) + "-" + std::to_string(d.year);
    };
    EXPECT_EQ(firstOf("csa").day, sheetDay(csaAt));
    EXPECT_EQ(firstOf("csa").channel,
              std::to_string(again.csAnalog().channels().item(csaIndex).sourceNumber));
    EXPECT_EQ(firstOf("csd").day, sheetDay(csdAt));
    EXPECT_EQ(firstOf("csd").channel,
              std::to_string(again.csDigital().channels().item(csdIndex).sourceNumber));
}

// Positions stored two days ahead of the clock.
void storePositionsTwoDaysAhead(DriverRig& rig) {
    KeyedRecord tv, csa, csd;
    tv.writeDateTime("GetDateTimeTvGuide", {2026, 12, 14, 16, 0, 0});
    csa.writeDateTime("GetDateTimeCsAnalog", {2026, 12, 14, 4, 0, 0});
    csa.writeInteger("ChannelIndexCsAnalog", 3);
    csd.writeDateTime("GetDateTimeCsDigital", {2026, 12, 14, 4, 0, 0});
    csd.writeInteger("ChannelIndexCsDigital", 1);
    rig.save->store().setSection(
        "TvRead",
        std::vector<SjisString>{"Version=3", tv.joinFields(), csa.joinFields(), csd.joinFields()});
}

// The stored positions are used only when the loaded cache holds a programme still to come. If the
// file is missing, of another version, unreadable, empty or holds only past programmes, every
// reader starts from today, the 12th. One future programme keeps the stored 14th.
TEST(ReadingDriver, ACacheThatLoadsEmptyStartsEveryReaderFromToday) {
    enum class File { Missing, OtherVersion, Garbage, VersionOnly, OnlyPast, Future };
    struct Case {
        const char* name;
        File file;
        bool fromToday;
    };
    const Case cases[] = {
        {"missing", File::Missing, true},
        {"other version", File::OtherVersion, true},
        {"garbage", File::Garbage, true},
        {"no programmes", File::VersionOnly, true},
        {"only past programmes", File::OnlyPast, true},
        {"a programme to come", File::Future, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRig rig;
        storePositionsTwoDaysAhead(rig);
        const std::filesystem::path file = rig.dir.path() / "tvguide.txt";
        auto write = [&](const std::string& text) {
            std::ofstream out(file, std::ios::binary);
            out << text;
        };
        auto saveOne = [&](const ProgrammeTime& start) {
            GuideCache earlier(*rig.now, rig.timers, rig.config->channels, rig.dir.path());
            auto p = std::make_unique<Programme>();
            p->channel = 0;
            p->title = "x";
            p->dateTimeStart = start;
            p->dateTimeStop = start;
            p->dateTimeStop.incMinutes(30);
            earlier.addItem(std::move(p));
            earlier.save();
        };
        switch (c.file) {
            case File::Missing:
                break;
            case File::OtherVersion:
                write("4\r\n");
                break;
            case File::Garbage:
                write("kaputt\r\n\x01\x02\r\n");
                break;
            case File::VersionOnly:
                write(std::to_string(GuideCache::kFileVersion) + "\r\n");
                break;
            case File::OnlyPast:
                saveOne(ProgrammeTime(2026, 12, 1, 20, 0));
                break;
            case File::Future:
                saveOne(ProgrammeTime(2026, 12, 20, 20, 0));
                break;
        }
        rig.config->readDays = 5;
        GuideReadingDriver& driver = rig.makeDriver();
        rig.cache->load();
        // Drains the load synchronously, so the cache's contents are known before the driver is
        // activated and picks its start positions.
        while (rig.cache->loading() && !rig.cache->loadStep()) {
        }
        driver.setActive(true);
        ASSERT_TRUE(rig.runUntil([&] { return driver.pagesMerged() >= 6; }));
        std::vector<SeenRequest> seen = sheetRequests(*rig.sim.server());
        ASSERT_FALSE(seen.empty());
        for (const SeenRequest& r : seen) {
            if (c.fromToday)
                EXPECT_TRUE(r.day == "20261212 0400" || r.day == "12-12-2026") << r.day;
            else
                EXPECT_TRUE(r.day.substr(0, 8) == "20261214" || r.day == "12-14-2026") << r.day;
        }
    }
}

// The extra Junk line is ignored. The first reading starts at the stored positions on the 14th.
// refresh then empties the cache, marks it modified and sends every reader back to today, the
// 12th.
TEST(ReadingDriver, RefreshStartsFromTodayWithAnEmptyCache) {
    DriverRig rig;
    // Positions stored two days ahead.
    KeyedRecord tv, csa, csd;
    tv.writeDateTime("GetDateTimeTvGuide", {2026, 12, 14, 16, 0, 0});
    csa.writeDateTime("GetDateTimeCsAnalog", {2026, 12, 14, 4, 0, 0});
    csa.writeInteger("ChannelIndexCsAnalog", 3);
    csd.writeDateTime("GetDateTimeCsDigital", {2026, 12, 14, 4, 0, 0});
    csd.writeInteger("ChannelIndexCsDigital", 1);
    // A line beyond the readers belongs to no one.
    rig.save->store().setSection(
        "TvRead", std::vector<SjisString>{"Version=3", tv.joinFields(), csa.joinFields(),
                                          csd.joinFields(), "Junk=1"});
    rig.config->readDays = 5;
    GuideReadingDriver& driver = rig.makeDriver();
    driver.setActive(true);
    ASSERT_TRUE(rig.runUntil([&] { return driver.pagesMerged() >= 6; }));
    std::vector<SeenRequest> seen = sheetRequests(*rig.sim.server());
    ASSERT_FALSE(seen.empty());
    for (const SeenRequest& r : seen)
        EXPECT_TRUE(r.day.substr(0, 8) == "20261214" || r.day == "12-14-2026") << r.day;
    ASSERT_GT(rig.cache->count(), 0);

    driver.refresh();
    EXPECT_EQ(rig.cache->count(), 0);
    EXPECT_TRUE(rig.cache->modified());
    const size_t firstNew = rig.sim.server()->requestCount();
    ASSERT_TRUE(
        rig.runUntil([&] { return sheetRequests(*rig.sim.server(), firstNew).size() >= 6; }));
    // Waits until no request is in flight, so the cache check below sees every page of the new
    // reading.
    ASSERT_TRUE(rig.runUntil([&] { return !rig.awaitingNetwork(); }));
    seen = sheetRequests(*rig.sim.server(), firstNew);
    for (const SeenRequest& r : seen) {
        if (r.site == "tv")
            EXPECT_EQ(r.day, "20261212 0400");
        else
            EXPECT_EQ(r.day, "12-12-2026");
    }
    // Only programmes of the new reading are cached.
    for (int i = 0; i < rig.cache->count(); ++i)
        EXPECT_LT(rig.cache->item(i).dateTimeStart.compare(ProgrammeTime(2026, 12, 13, 10, 0)), 0);
}

TEST(ReadingDriver, AFailingSiteIsRetriedAndNeverStopsTheOtherReaders) {
    DriverRig rig;
    // A second server is started only to obtain a CS analogue address. It is then stopped, so
    // every request to that address fails.
    GuideSim dead(DriverRig::options(7));
    dead.start();
    GuideSiteAddresses sites = rig.sim.sites();
    sites.csAnalog = dead.sites().csAnalog;
    dead.stop();  // nothing listens there any more
    rig.pointSettingsAt(sites);
    rig.config->readDays = 1;
    GuideReadingDriver& driver = rig.makeDriver();
    driver.setActive(true);
    // Within the first ten seconds the dead site is asked four times (then after 1, 2 and
    // 4 s), while the other readers go on.
    for (int i = 0; i < 1000 / GuideReadingDriver::kIntervalMs * 10; ++i) rig.tick();
    EXPECT_EQ(rig.count(J("スカパーのデータ受信に失敗")), 4);
    EXPECT_GT(driver.pagesMerged(), 0);
    ASSERT_TRUE(rig.runUntil([&] {
        return driver.lastMinute() >= 0 &&
               driver.tvGuide().position().compare(driver.tvGuide().endBound) >= 0 &&
               !driver.tvGuide().waiting() &&
               driver.csDigital().position().compare(driver.csDigital().endBound) >= 0 &&
               rig.count(J("スカパーのデータ受信に失敗")) >= 2 * CsReader::kTries;
    }));
    // The CS analogue reader asked again and again, six tries per round.
    EXPECT_EQ(driver.csAnalog().position().compare(ProgrammeTime(2026, 12, 12, 4, 0)), 0);
    EXPECT_GE(rig.count(J("スカパーのデータ受信に失敗")), 2 * CsReader::kTries);
    EXPECT_FALSE(driver.reachedEndBound());
}

TEST(ReadingDriver, AStoppedOrTruncatingSiteIsReadCompletelyOnceItRecovers) {
    DriverRig rig;
    rig.config->readDays = 2;
    GuideReadingDriver& driver = rig.makeDriver();
    driver.setActive(true);
    ASSERT_TRUE(rig.runUntil([&] { return driver.pagesMerged() >= 5; }));

    // After five pages, the server starts cutting pages short. The readers must not merge these as
    // complete, and the final cache check shows they left no gaps.
    rig.sim.setTruncate(true);  // pages end early, without their end markers
    const int merged = driver.pagesMerged();
    ASSERT_TRUE(
        rig.runUntil([&] { return rig.count(J("ON TV JAPANのデータを受信")) > merged + 3; }));
    for (int i = 0; i < 40; ++i) rig.tick();
    rig.sim.setTruncate(false);

    // Stopping the server makes both TV and CS readers fail and back off. It is restarted on the
    // same port, so the stored site addresses stay valid.
    rig.sim.stop();
    // Each reader finds the site gone, and waits longer after each failure.
    ASSERT_TRUE(rig.runUntil([&] {
        return rig.count(J("ON TV JAPANのデータ受信に失敗")) >= 3 &&
               rig.count(J("スカパー! 110のデータ受信に失敗")) >= CsReader::kTries;
    }));
    EXPECT_GE(rig.count(J("スカパー! 110のデータ受信に失敗")), CsReader::kTries);
    rig.sim.start();  // the same port again

    readToEnd(rig);
    // After the cut-short pages and the outage, the cache must equal the full two-day set exactly.
    EXPECT_EQ(cachedProgrammes(*rig.cache), rig.expected(2));
}

}  // namespace
