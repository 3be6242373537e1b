/*
 * Tests GuideCache: how it numbers programmes and files them into per-channel lists, how it merges
 * guide pages under terrestrial (mode 0) and CS (mode 1) rules, and how its file round-trips
 * through save and load. Every cache shares the fixture's fake clock, manual timers and channel
 * table, with the clock fixed at 10:00 so that programmes which stopped earlier count as ended.
 * Loading runs in slices fired by the timers, so tests drive it with `timers_.tick`. A seeded
 * PageMaker feeds random pages to check that the indexed lookup and merge give the same results as
 * the linear scan.
 */
#include "guide/guide_cache.h"

#include <gtest/gtest.h>

#include <random>

#include "base/broadcast.h"
#include "base/files.h"
#include "fakes.h"
#include "guide_support.h"

namespace fs = std::filesystem;

namespace {

class GuideCacheTest : public ::testing::Test {
protected:
    // The fake time is set before `now_.refresh()`, so the cache's "now" is 10:00. The stop times
    // in the merge and load tests are measured against that. The four kinds give channels 0 to 3.
    GuideCacheTest() : now_(clock_, timers_) {
        clock_.current = DateTime{2026, 12, 12, 10, 0, 0};
        now_.refresh();
        makeChannels(channels_, {kKindTerrestrial, kKindCsAnalog, kKindCsDigital, kKindBsDigital});
    }

    // The cache reads and writes `tvguide.txt` in `folder`. Tests that need two caches side by
    // side give each its own folder.
    std::unique_ptr<GuideCache> makeCache(const fs::path& folder) {
        return std::make_unique<GuideCache>(now_, timers_, channels_, folder);
    }
    std::unique_ptr<GuideCache> makeCache() { return makeCache(dir_.path()); }

    // Writes the exact lines that `load()` will read. The first line is the version.
    void writeCacheFile(const std::vector<SjisString>& lines) {
        writeFileLines(dir_ / "tvguide.txt", lines);
    }

    TempDir dir_;
    FakeClock clock_;
    ManualTimers timers_;
    // Members are built in the order they are declared, so `clock_` and `timers_` must come before
    // `now_`, which is built from them.
    AppClock now_;
    ChannelTable channels_;
};

// Every field, stored or not, as one comparable text.
std::string fingerprint(const Programme& p) {
    // `toRecordLine` leaves out `reserved`, `reservedRecorder` and `serialNo`, so they are
    // appended here for the comparison.
    return p.toRecordLine() + "|" + std::to_string(p.reserved) + "|" +
           std::to_string(p.reservedRecorder) + "|" + std::to_string(p.serialNo);
}

// Compares position by position, so both caches must hold the same programmes in the same order.
// The streamed index names the first position that differs.
void expectSameCaches(const GuideCache& a, const GuideCache& b) {
    ASSERT_EQ(a.count(), b.count());
    for (int i = 0; i < a.count(); ++i)
        ASSERT_EQ(fingerprint(a.item(i)), fingerprint(b.item(i))) << i;
}

// Serial numbers follow insertion order: 0, 1, 2, 3. Channel 9 is past the four-channel table and
// -1 is below it. Both programmes are counted, numbered and announced, but neither is filed in a
// channel list.
TEST_F(GuideCacheTest, AddItemNumbersFilesUnderItsChannelAndAnnounces) {
    auto cache = makeCache();
    std::vector<Programme*> heard;
    // Each `addItem` fires `onItemAdded` once, with the added programme, so `heard` records the
    // order of the calls.
    ProgrammeReceiver receiver([&](ProgrammeReceiver&, Programme* p) { heard.push_back(p); });
    cache->onItemAdded.addReceiver(receiver);

    Programme& a = cache->addItem(programme(2, at(2026, 12, 12, 19, 0), 30));
    Programme& b = cache->addItem(programme(9, at(2026, 12, 12, 19, 0), 30));   // no list
    Programme& c = cache->addItem(programme(-1, at(2026, 12, 12, 19, 0), 30));  // no list
    Programme& d = cache->addItem(programme(2, at(2026, 12, 12, 20, 0), 30));
    EXPECT_EQ(cache->count(), 4);
    EXPECT_EQ((std::vector<int>{a.serialNo, b.serialNo, c.serialNo, d.serialNo}),
              (std::vector<int>{0, 1, 2, 3}));
    // There is one list per channel in the table, not one per channel seen in the programmes.
    ASSERT_EQ(cache->channelListCount(), 4);
    ASSERT_EQ(cache->channels(2).count(), 2);
    EXPECT_EQ(&cache->channels(2).item(0), &a);
    EXPECT_EQ(&cache->channels(2).item(1), &d);
    int listed = 0;
    for (int ch = 0; ch < cache->channelListCount(); ++ch) listed += cache->channels(ch).count();
    EXPECT_EQ(listed, 2);  // the programmes of channel 9 and -1 are cached, in no column
    EXPECT_EQ(heard, (std::vector<Programme*>{&a, &b, &c, &d}));
}

// Lists are sized from the channel table when a programme is added to an empty cache. A channel
// added to the table later gets no list until the cache is cleared and filled again.
TEST_F(GuideCacheTest, ChannelListsAreRebuiltWhenTheCacheWasEmpty) {
    auto cache = makeCache();
    cache->addItem(programme(0, at(2026, 12, 12, 19, 0), 30));
    // With four channels already in the table, this new entry is channel 4.
    channels_.add().mode = kKindCsAnalog;  // channel 4 appears while the cache holds programmes
    cache->addItem(programme(4, at(2026, 12, 12, 19, 0), 30));
    // Still four lists, because the cache was not empty when channel 4 arrived.
    EXPECT_EQ(cache->channelListCount(), 4);

    std::vector<Programme*> cleared;
    ProgrammeReceiver receiver([&](ProgrammeReceiver&, Programme* p) { cleared.push_back(p); });
    cache->onItemDeleted.addReceiver(receiver);
    // After `clear()` the modified flag is still set. `onItemDeleted` fires once, with nullptr,
    // rather than once for each removed programme.
    cache->setModified(true);
    cache->clear();
    EXPECT_EQ(cache->count(), 0);
    EXPECT_EQ(cache->channelListCount(), 0);
    EXPECT_TRUE(cache->modified());
    EXPECT_EQ(cleared, (std::vector<Programme*>{nullptr}));

    // The cache is empty again, so this add rebuilds the lists from the five-channel table.
    cache->addItem(programme(4, at(2026, 12, 12, 19, 0), 30));
    ASSERT_EQ(cache->channelListCount(), 5);
    EXPECT_EQ(cache->channels(4).count(), 1);
}

// `markReservedProgramme` is called with the cached programme each time a merge adds or updates
// one.
TEST_F(GuideCacheTest, MergeFollowsTheRulesOfBothGuides) {
    auto cache = makeCache();
    std::vector<Programme*> marked;
    cache->markReservedProgramme = [&](Programme& p) { marked.push_back(&p); };

    // Terrestrial page: a CS programme also shown on the terrestrial guide (channel 1).
    ProgrammeList terrestrial;
    auto t = programme(1, at(2026, 12, 12, 19, 0), 60, "地上波の題");
    t->comment = J("地上波の説明");
    t->status.setValue(MarkNewSeries, true);
    terrestrial.add(std::move(t));
    terrestrial.add(programme(0, at(2026, 12, 12, 9, 0), 59, "ended"));  // stop 09:59 < now
    // Mode 0 applies the terrestrial rules: it keeps the one running programme and sets
    // `timesFromTvGuide`.
    cache->merge(terrestrial, 0);
    ASSERT_EQ(cache->count(), 1);
    Programme& p = cache->item(0);
    EXPECT_TRUE(p.timesFromTvGuide);
    EXPECT_EQ(marked, (std::vector<Programme*>{&p}));

    // The CS page: a little later and longer; times confirmed by the terrestrial guide stay.
    ProgrammeList cs;
    // Starts 3 minutes later and runs 2 minutes longer (19:03 to 20:05 against 19:00 to 20:00),
    // yet it is still matched to the cached programme.
    auto c = programme(1, at(2026, 12, 12, 19, 3), 62, "CSの題");
    c->comment = J("CSの説明");
    c->episodeNumber = 2;
    cs.add(std::move(c));
    cache->merge(cs, 1);
    ASSERT_EQ(cache->count(), 1);
    EXPECT_EQ(p.title, J("CSの題"));
    EXPECT_EQ(p.comment, J("CSの説明"));
    EXPECT_EQ(p.episodeNumber, 2);
    // The CS page brings in title, comment and episode number, but the times confirmed by the
    // terrestrial page stay at 19:00 for 60 minutes.
    EXPECT_EQ(p.dateTimeStart.minute, 0);
    EXPECT_EQ(p.durationMinutes(), 60);
    EXPECT_EQ(marked.size(), 2u);

    // A later terrestrial page without the mark, a new title and no comment.
    ProgrammeList again;
    again.add(programme(1, at(2026, 12, 12, 19, 0), 60, "別の題"));
    cache->merge(again, 0);
    ASSERT_EQ(cache->count(), 1);
    // A terrestrial page does not replace a CS title. The empty comment leaves the stored one, and
    // the missing mark does not clear it.
    EXPECT_EQ(p.title, J("CSの題"));
    EXPECT_EQ(p.comment, J("CSの説明"));
    EXPECT_TRUE(p.status.value(MarkNewSeries));
    // The programme is still found at index 0 although its title differs, so matching does not
    // need equal titles.
    EXPECT_EQ(cache->findSameProgramme(again.item(0)), 0);
}

// The first merge is a CS page, so the times are never confirmed and each page moves the start.
// After five steps the start is 20 minutes from where it was first filed. A lookup index not
// updated on each move would miss the programme and add a duplicate.
TEST_F(GuideCacheTest, MergeMovesAProgrammeInTheStartIndex) {
    auto cache = makeCache();
    ProgrammeList first;
    first.add(programme(2, at(2026, 12, 12, 19, 0), 60, "a"));
    cache->merge(first, 1);
    // Each CS page moves the start by 4 minutes; every page must still find the one programme.
    for (int step = 1; step <= 5; ++step) {
        ProgrammeList page;
        page.add(programme(2, at(2026, 12, 12, 19, 4 * step), 60, "a"));
        cache->merge(page, 1);
        ASSERT_EQ(cache->count(), 1) << step;
        EXPECT_EQ(cache->item(0).dateTimeStart.minute, 4 * step);
    }
}

// Month 13, day 0 and hour 24 are rejected. Only the 19:00 programme is merged.
TEST_F(GuideCacheTest, MergeSkipsProgrammesWhoseTimesAreNotRealDates) {
    auto cache = makeCache();
    ProgrammeList page;
    page.add(programme(0, at(2026, 13, 1, 19, 0), 60));
    page.add(programme(0, at(2026, 12, 0, 19, 0), 60));
    page.add(programme(0, at(2026, 12, 12, 24, 0), 60));
    page.add(programme(0, at(2026, 12, 12, 19, 0), 60));
    cache->merge(page, 0);
    ASSERT_EQ(cache->count(), 1);
    EXPECT_EQ(cache->item(0).dateTimeStart.hour, 19);
}

TEST_F(GuideCacheTest, SaveAndLoadRoundTripEveryStoredField) {
    auto cache = makeCache();
    // The comma and ampersand in the title, and the CR LF in the comment, must survive the
    // record's field escaping.
    auto p = programme(3, at(2026, 12, 31, 23, 30), 90, "年越し,特番 & more");
    p->genre = 3;
    p->genreText = J("バラエティ");
    p->comment = J("説明\r\n二行目");
    p->extensionIndex = 1;
    p->subtitle = J("副題");
    p->episodeNumber = 7;
    p->episodeCount = 13;
    p->timesFromTvGuide = true;
    p->status.setValue(MarkFinal, true);
    p->status.setValue(MarkFree, true);
    cache->addItem(std::move(p));
    cache->addItem(programme(0, at(2026, 12, 12, 10, 0), 30, "second"));
    EXPECT_TRUE(cache->save());

    std::vector<SjisString> lines = readFileLines(dir_ / "tvguide.txt");
    // A version line plus two records: the CR LF inside the comment did not split its record over
    // two lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "5");

    auto loaded = makeCache();
    // 4 is the result of a successful load. `OnlyVersionFiveLoads` also shows 2 for a bad version
    // and 1 for a missing file.
    EXPECT_EQ(loaded->load(), 4);
    EXPECT_FALSE(loaded->loading());
    ASSERT_EQ(loaded->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(loaded->item(i).toRecordLine(), cache->item(i).toRecordLine()) << i;
    EXPECT_EQ(loaded->item(0).comment, J("説明\r\n二行目"));
    EXPECT_EQ(loaded->item(0).subtitle, J("副題"));
}

TEST_F(GuideCacheTest, OnlyVersionFiveLoads) {
    SjisString line = programme(0, at(2026, 12, 12, 19, 0), 30)->toRecordLine();
    struct Case {
        std::vector<SjisString> lines;
        int result;
        int count;
    };
    // Each case gives the file's lines, the expected `load()` result and the number of programmes
    // loaded. A leading blank before "5" is accepted. "4", text, an empty first line and an empty
    // file all give 2 and load nothing. A file holding only "5" succeeds with no programmes.
    const Case cases[] = {
        {{"5", line}, 4, 1}, {{" 5", line}, 4, 1}, {{"4", line}, 2, 0}, {{"garbage", line}, 2, 0},
        {{"", line}, 2, 0},  {{}, 2, 0},           {{"5"}, 4, 0},
    };
    for (const auto& c : cases) {
        writeCacheFile(c.lines);
        auto cache = makeCache();
        EXPECT_EQ(cache->load(), c.result) << (c.lines.empty() ? "(empty)" : c.lines[0]);
        EXPECT_EQ(cache->count(), c.count);
        // Every case ends with no slice pending, whether the load finished or failed.
        EXPECT_FALSE(cache->loading());
    }
    fs::remove(dir_ / "tvguide.txt");
    // A missing file gives 1, which is distinct from a bad version.
    EXPECT_EQ(makeCache()->load(), 1);
}

// With now at 10:00, a programme starting at 09:00 for 60 minutes stops exactly at now and is
// kept. The one lasting 59 minutes stopped at 09:59 and is dropped. The one starting at 09:30 for
// 300 minutes is still running.
TEST_F(GuideCacheTest, LoadDropsOnlyProgrammesThatEndedBeforeNow) {
    writeCacheFile({"5", programme(0, at(2026, 12, 12, 9, 0), 60, "stops now")->toRecordLine(),
                    programme(0, at(2026, 12, 12, 9, 0), 59, "stopped")->toRecordLine(),
                    programme(1, at(2026, 12, 12, 9, 30), 300, "running")->toRecordLine()});
    auto cache = makeCache();
    cache->load();
    ASSERT_EQ(cache->count(), 2);
    EXPECT_EQ(cache->item(0).title, utf8ToSjisStrict("stops now"));
    EXPECT_EQ(cache->item(1).title, utf8ToSjisStrict("running"));
}

TEST_F(GuideCacheTest, LoadRunsInSlicesFromTheTimer) {
    std::vector<SjisString> lines{"5"};
    for (int i = 0; i < 250; ++i)
        lines.push_back(programme(i % 4, at(2026, 12, 13, 4, 0), i + 1)->toRecordLine());
    writeCacheFile(lines);
    auto cache = makeCache();
    // No time at all for a slice: one line each, the next slice at once.
    cache->setLoadBudget(std::chrono::microseconds(0));
    int announced = 0;
    ProgrammeReceiver receiver(
        [&](ProgrammeReceiver&, Programme* p) { announced += p != nullptr; });
    cache->onItemAdded.addReceiver(receiver);
    cache->setModified(true);
    EXPECT_EQ(cache->load(), 4);
    EXPECT_TRUE(cache->loading());
    EXPECT_EQ(cache->count(), 1);
    for (int slice = 2; slice <= 250; ++slice) {
        // Each tick fires exactly one timer and adds exactly one programme, so after tick n the
        // cache holds n + 1 of the 250.
        ASSERT_EQ(timers_.tick(GuideCache::kLoadIntervalMs), 1);
        ASSERT_EQ(cache->count(), slice);
    }
    EXPECT_FALSE(cache->loading());
    // After the last line no timer is pending, so a further tick fires nothing.
    EXPECT_EQ(timers_.tick(GuideCache::kLoadIntervalMs), 0);  // the timer stopped
    EXPECT_EQ(cache->item(0).durationMinutes(), 1);           // the first line after the version
    // Durations were written as i + 1, so the first and last items prove that the line order was
    // kept.
    EXPECT_EQ(cache->item(249).durationMinutes(), 250);
    EXPECT_EQ(announced, 250);  // every programme added is announced
}

// With the default budget, all 250 lines are parsed inside `load()`, and no timer slice is needed.
TEST_F(GuideCacheTest, ASliceParsesForItsTimeNotForACountOfLines) {
    // A few hundred lines (more than the old 101-line slice) take well under the budget:
    // they load in the first slice.
    std::vector<SjisString> lines{"5"};
    for (int i = 0; i < 250; ++i)
        lines.push_back(programme(i % 4, at(2026, 12, 13, 4, 0), i + 1)->toRecordLine());
    writeCacheFile(lines);
    auto cache = makeCache();
    int announced = 0;
    ProgrammeReceiver receiver(
        [&](ProgrammeReceiver&, Programme* p) { announced += p != nullptr; });
    cache->onItemAdded.addReceiver(receiver);
    EXPECT_EQ(cache->load(), 4);
    EXPECT_FALSE(cache->loading());
    EXPECT_EQ(cache->count(), 250);
    EXPECT_EQ(announced, 250);
}

TEST_F(GuideCacheTest, DamagedLinesAreSkippedAndTheRestLoads) {
    auto good = [](int minutes) {
        return programme(0, at(2026, 12, 12, 20, 0), minutes, "good")->toRecordLine();
    };
    // Replaces the first occurrence of a field's text in a good 45-minute record. The `from` text
    // must appear in the record, or `find` returns npos.
    auto replaced = [&](std::string from, std::string to) {
        SjisString line = good(45);
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    const SjisString bigComment(5 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        SjisString line;
        int loaded;
    };
    // `loaded` is 1 when the damaged line still yields a programme and 0 when it is skipped. The
    // good 30-minute line after it must load either way.
    const Case cases[] = {
        {"garbage", "\x01\xff,,,=,&", 0},
        {"non-numeric dates", replaced("Yer=2026", "Yer=20x6"), 0},
        {"month 13", replaced("Mon=12", "Mon=13"), 0},
        {"day 0", replaced("Day=12", "Day=0"), 0},
        {"unterminated escape", replaced("Title=good", "Title=good&"), 1},
        {"5 MB comment", good(45) + ",Comment=" + bigComment, 1},
        {"only commas", SjisString(1000, ','), 0},
    };
    for (const auto& c : cases) {
        writeCacheFile({"5", c.line, good(30)});
        auto cache = makeCache();
        // Damaged lines never fail the load as a whole: the result stays 4.
        EXPECT_EQ(cache->load(), 4) << c.name;
        ASSERT_EQ(cache->count(), c.loaded + 1) << c.name;
        EXPECT_EQ(cache->item(c.loaded).durationMinutes(), 30) << c.name;
    }
    writeCacheFile(
        {"5", replaced("Title=good", "Title=good&"), good(45) + ",Comment=" + bigComment});
    auto cache = makeCache();
    cache->load();
    ASSERT_EQ(cache->count(), 2);
    // An unterminated escape keeps its ampersand as text, and the 5 MB comment is read at full
    // length.
    EXPECT_EQ(cache->item(0).title, "good&");
    EXPECT_EQ(cache->item(1).comment.size(), bigComment.size());
}

// Three cases. Adding items alone leaves the modified flag clear, so nothing is written. Setting
// the flag makes the destructor save a version line and one record. The third case is a
// zero-budget load that is still running.
TEST_F(GuideCacheTest, DestructionSavesOnlyWhenModifiedAndLoaded) {
    {
        auto cache = makeCache();
        cache->addItem(programme(0, at(2026, 12, 12, 20, 0), 30));
    }
    EXPECT_FALSE(fs::exists(dir_ / "tvguide.txt"));  // not modified
    {
        auto cache = makeCache();
        cache->addItem(programme(0, at(2026, 12, 12, 20, 0), 30));
        cache->setModified(true);
    }
    ASSERT_EQ(readFileLines(dir_ / "tvguide.txt").size(), 2u);

    std::vector<SjisString> lines{"5"};
    for (int i = 0; i < 300; ++i)
        lines.push_back(programme(0, at(2026, 12, 13, 4, 0), i + 1)->toRecordLine());
    writeCacheFile(lines);
    {
        auto cache = makeCache();
        cache->setLoadBudget(std::chrono::microseconds(0));  // stays loading after load()
        cache->load();
        cache->setModified(true);
        ASSERT_TRUE(cache->loading());
    }
    // Only one of the 300 lines was parsed when the cache was destroyed. The file keeps its
    // version line and 300 records instead of being overwritten with one programme.
    EXPECT_EQ(readFileLines(dir_ / "tvguide.txt").size(), 301u);  // half a load is not written
}

// A file with the upper-case name is already there. After save, the folder holds only
// `tvguide.txt`, with the version line and one record.
TEST_F(GuideCacheTest, SaveReplacesTheFileAtomicallyUnderItsProperName) {
    writeFileLines(dir_ / "TVGUIDE.TXT", {"5", "stale"});
    auto cache = makeCache();
    cache->addItem(programme(0, at(2026, 12, 12, 20, 0), 30));
    cache->save();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"tvguide.txt"}));
    EXPECT_EQ(readFileLines(dir_ / "tvguide.txt").size(), 2u);
}

// The folder does not exist, so the explicit save throws FileError. A destructor cannot let an
// exception escape without ending the program, so by the end of the scope the failure has reached
// `onSaveError` with a non-empty message.
TEST_F(GuideCacheTest, AFailedSaveAtDestructionIsReported) {
    std::string message;
    {
        auto cache = makeCache(dir_ / "missing" / "folder");
        cache->onSaveError = [&](const std::string& m) { message = m; };
        cache->addItem(programme(0, at(2026, 12, 12, 20, 0), 30));
        cache->setModified(true);
        EXPECT_THROW(cache->save(), FileError);
    }
    EXPECT_FALSE(message.empty());
}

// Builds random guide pages around "now" with many near-duplicates on CS channels.
class PageMaker {
public:
    // A fixed seed gives the same pages on every run, so a failing comparison can be reproduced.
    explicit PageMaker(unsigned seed) : rng_(seed) {}

    std::unique_ptr<Programme> next(int channelLimit) {
        // Both ends are inclusive, so -1 and `channelLimit` itself fall outside the table and make
        // programmes with no list.
        int channel = pick(-1, channelLimit);
        ProgrammeTime start = at(2026, 12, 12, 4, 0);
        // Starts fall within 24 hours after 04:00, on 5-minute steps, plus 0 to 4 stray minutes,
        // so many starts nearly coincide.
        start.incMinutes(pick(0, 24) * 60 + pick(0, 3) * 5 + pick(0, 4));
        // One in ten moves 8 hours earlier and may already have stopped before 10:00.
        if (pick(0, 9) == 0) start.decHours(8);  // some have ended
        // Durations run from 0 to 98 minutes (up to 3 × 30 + 8). Six titles, six comments and
        // thirteen marks keep near-duplicates common.
        auto p = programme(channel, start, pick(0, 3) * 30 + pick(0, 8), "p");
        p->title = "t" + std::to_string(pick(0, 5));
        if (pick(0, 1)) p->comment = "c" + std::to_string(pick(0, 5));
        p->status.setValue(pick(0, 12), true);
        return p;
    }
    // `uniform_int_distribution` includes both bounds.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

TEST_F(GuideCacheTest, IndexedMergeGivesTheSameCacheAsTheLinearScan) {
    auto indexed = makeCache(dir_ / "a");
    auto linear = makeCache(dir_ / "b");
    linear->linearLookup = true;
    int reservedCalls = 0;
    auto mark = [&](Programme& p) {
        ++reservedCalls;
        p.reserved = p.serialNo % 3 == 0;
        p.reservedRecorder = p.serialNo % 2;
    };
    indexed->markReservedProgramme = mark;
    linear->markReservedProgramme = mark;

    PageMaker maker(20261212);
    for (int page = 0; page < 60; ++page) {
        // Channels appear while the caches hold programmes: those have no list.
        if (page == 30) channels_.add().mode = kKindCsDigital;
        ProgrammeList items;
        for (int i = 0; i < 40; ++i) items.add(maker.next(channels_.count()));
        // Before each merge, the indexed lookup must agree with the linear scan on the same cache
        // for every offered programme.
        for (int i = 0; i < items.count(); ++i)
            ASSERT_EQ(indexed->findSameProgramme(items.item(i)),
                      indexed->findSameProgrammeLinear(items.item(i)));
        // Every third page uses the terrestrial rules and the rest use the CS rules.
        int mode = page % 3 == 0 ? 0 : 1;
        indexed->merge(items, mode);
        linear->merge(items, mode);
        if (page % 10 == 9) expectSameCaches(*indexed, *linear);
    }
    // 2400 programmes are offered. The bounds show that most were kept or matched rather than all
    // being appended. Two caches, 60 pages and at least 30 of 40 items each give the 3600 hook
    // calls.
    EXPECT_GT(indexed->count(), 300);
    EXPECT_LT(indexed->count(), 60 * 40);  // many were merged into existing programmes
    EXPECT_GT(reservedCalls, 2 * 60 * 30);
}

// The merge rejects impossible dates, but `addItem` does not. Every tenth of the 400 programmes
// starts at an odd time, and every fourth of the 2000 queries starts 0 to 3 minutes after one.
TEST_F(GuideCacheTest, LookupMatchesTheLinearScanForOddStarts) {
    auto cache = makeCache();
    PageMaker maker(7);
    // Odd starts enter only through addItem; they must still be found as a full scan does.
    std::vector<ProgrammeTime> odd{at(2026, 12, 0, 19, 0),   at(2026, 13, 1, 0, 2),
                                   at(2026, 11, 31, 23, 58), at(2026, 12, 12, 19, 75),
                                   at(2026, 12, 12, 24, 0),  at(0, 1, 1, 0, 0)};
    for (int i = 0; i < 400; ++i) {
        if (i % 10 == 0) {
            auto p = programme(maker.pick(0, 3), odd[static_cast<size_t>(i / 10) % odd.size()],
                               maker.pick(0, 60));
            cache->addItem(std::move(p));
        } else {
            cache->addItem(maker.next(4));
        }
    }
    for (int i = 0; i < 2000; ++i) {
        auto query = maker.next(4);
        if (i % 4 == 0) {
            query->dateTimeStart.assign(odd[static_cast<size_t>(i / 4) % odd.size()]);
            query->dateTimeStart.incMinutes(maker.pick(0, 3));
        }
        ASSERT_EQ(cache->findSameProgramme(*query), cache->findSameProgrammeLinear(*query)) << i;
    }
}

}  // namespace
