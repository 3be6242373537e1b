#include "base/broadcast.h"
#include "guide/guide_cache.h"

#include <gtest/gtest.h>

#include <random>

#include "fakes.h"
#include "guide_support.h"
#include "base/files.h"

namespace fs = std::filesystem;

namespace {

class TvCacheTest : public ::testing::Test {
protected:
    TvCacheTest() : now(clock, timers) {
        clock.now = DateTime{2026, 12, 12, 10, 0, 0};
        now.Refresh();
        MakeChannels(channels, {kKindTerrestrial, kKindCsAnalog, kKindCsDigital, kKindBsDigital});
    }

    std::unique_ptr<TDataTvItemsEx> MakeCache(const fs::path& folder) {
        return std::make_unique<TDataTvItemsEx>(now, timers, channels, folder);
    }
    std::unique_ptr<TDataTvItemsEx> MakeCache() { return MakeCache(dir.path()); }

    void WriteCacheFile(const std::vector<SjisString>& lines) {
        WriteFileLines(dir / "tvguide.txt", lines);
    }

    TempDir dir;
    FakeClock clock;
    ManualTimers timers;
    TDataDateTime now;
    TConfigChannelItems channels;
};

// Every field, stored or not, as one comparable text.
std::string Fingerprint(const TDataTvItem& p) {
    return p.ToRecordLine() + "|" + std::to_string(p.Reserved) + "|" +
           std::to_string(p.ReservedRdIndex) + "|" + std::to_string(p.SerialNo);
}

void ExpectSameCaches(const TDataTvItemsEx& a, const TDataTvItemsEx& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i)
        ASSERT_EQ(Fingerprint(a.Item(i)), Fingerprint(b.Item(i))) << i;
}

TEST_F(TvCacheTest, AddItemNumbersFilesUnderItsChannelAndAnnounces) {
    auto cache = MakeCache();
    std::vector<TDataTvItem*> heard;
    TMultiEventReceive receiver([&](TMultiEventReceive&, TDataTvItem* p) { heard.push_back(p); });
    cache->OnItemAdded.AddReceiver(receiver);

    TDataTvItem& a = cache->AddItem(Programme(2, At(2026, 12, 12, 19, 0), 30));
    TDataTvItem& b = cache->AddItem(Programme(9, At(2026, 12, 12, 19, 0), 30));   // no list
    TDataTvItem& c = cache->AddItem(Programme(-1, At(2026, 12, 12, 19, 0), 30));  // no list
    TDataTvItem& d = cache->AddItem(Programme(2, At(2026, 12, 12, 20, 0), 30));
    EXPECT_EQ(cache->Count(), 4);
    EXPECT_EQ((std::vector<int>{a.SerialNo, b.SerialNo, c.SerialNo, d.SerialNo}),
              (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(cache->ChannelListCount(), 4);
    ASSERT_EQ(cache->ChannelItems(2).Count(), 2);
    EXPECT_EQ(&cache->ChannelItems(2).Item(0), &a);
    EXPECT_EQ(&cache->ChannelItems(2).Item(1), &d);
    int listed = 0;
    for (int ch = 0; ch < cache->ChannelListCount(); ++ch)
        listed += cache->ChannelItems(ch).Count();
    EXPECT_EQ(listed, 2);  // the programmes of channel 9 and -1 are cached, in no column
    EXPECT_EQ(heard, (std::vector<TDataTvItem*>{&a, &b, &c, &d}));
}

TEST_F(TvCacheTest, ChannelListsAreRebuiltWhenTheCacheWasEmpty) {
    auto cache = MakeCache();
    cache->AddItem(Programme(0, At(2026, 12, 12, 19, 0), 30));
    channels.Add().Mode = kKindCsAnalog;  // channel 4 appears while the cache holds programmes
    cache->AddItem(Programme(4, At(2026, 12, 12, 19, 0), 30));
    EXPECT_EQ(cache->ChannelListCount(), 4);

    std::vector<TDataTvItem*> cleared;
    TMultiEventReceive receiver([&](TMultiEventReceive&, TDataTvItem* p) { cleared.push_back(p); });
    cache->OnItemDeleted.AddReceiver(receiver);
    cache->SetModified(true);
    cache->Clear();
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(cache->ChannelListCount(), 0);
    EXPECT_TRUE(cache->Modified());
    EXPECT_EQ(cleared, (std::vector<TDataTvItem*>{nullptr}));

    cache->AddItem(Programme(4, At(2026, 12, 12, 19, 0), 30));
    ASSERT_EQ(cache->ChannelListCount(), 5);
    EXPECT_EQ(cache->ChannelItems(4).Count(), 1);
}

TEST_F(TvCacheTest, MergeFollowsTheRulesOfBothGuides) {
    auto cache = MakeCache();
    std::vector<TDataTvItem*> marked;
    cache->MarkReservedProgramme = [&](TDataTvItem& p) { marked.push_back(&p); };

    // Terrestrial page: a CS programme also shown on the terrestrial guide (channel 1).
    TDataTvItems terrestrial;
    auto t = Programme(1, At(2026, 12, 12, 19, 0), 60, "地上波の題");
    t->Comment = J("地上波の説明");
    t->Status.SetValue(MarkTalkFirst, true);
    terrestrial.Add(std::move(t));
    terrestrial.Add(Programme(0, At(2026, 12, 12, 9, 0), 59, "ended"));  // stop 09:59 < now
    cache->Merge(terrestrial, 0);
    ASSERT_EQ(cache->Count(), 1);
    TDataTvItem& p = cache->Item(0);
    EXPECT_TRUE(p.ReadTvGuide);
    EXPECT_EQ(marked, (std::vector<TDataTvItem*>{&p}));

    // The CS page: a little later and longer; times confirmed by the terrestrial guide stay.
    TDataTvItems cs;
    auto c = Programme(1, At(2026, 12, 12, 19, 3), 62, "CSの題");
    c->Comment = J("CSの説明");
    c->TalkNo = 2;
    cs.Add(std::move(c));
    cache->Merge(cs, 1);
    ASSERT_EQ(cache->Count(), 1);
    EXPECT_EQ(p.Title, J("CSの題"));
    EXPECT_EQ(p.Comment, J("CSの説明"));
    EXPECT_EQ(p.TalkNo, 2);
    EXPECT_EQ(p.DateTimeStart.Min, 0);
    EXPECT_EQ(p.DurationMinutes(), 60);
    EXPECT_EQ(marked.size(), 2u);

    // A later terrestrial page without the mark, a new title and no comment.
    TDataTvItems again;
    again.Add(Programme(1, At(2026, 12, 12, 19, 0), 60, "別の題"));
    cache->Merge(again, 0);
    ASSERT_EQ(cache->Count(), 1);
    EXPECT_EQ(p.Title, J("CSの題"));
    EXPECT_EQ(p.Comment, J("CSの説明"));
    EXPECT_TRUE(p.Status.Value(MarkTalkFirst));
    EXPECT_EQ(cache->FindSameProgramme(again.Item(0)), 0);
}

TEST_F(TvCacheTest, MergeMovesAProgrammeInTheStartIndex) {
    auto cache = MakeCache();
    TDataTvItems first;
    first.Add(Programme(2, At(2026, 12, 12, 19, 0), 60, "a"));
    cache->Merge(first, 1);
    // Each CS page moves the start by 4 minutes; every page must still find the one programme.
    for (int step = 1; step <= 5; ++step) {
        TDataTvItems page;
        page.Add(Programme(2, At(2026, 12, 12, 19, 4 * step), 60, "a"));
        cache->Merge(page, 1);
        ASSERT_EQ(cache->Count(), 1) << step;
        EXPECT_EQ(cache->Item(0).DateTimeStart.Min, 4 * step);
    }
}

TEST_F(TvCacheTest, MergeSkipsProgrammesWhoseTimesAreNotRealDates) {
    auto cache = MakeCache();
    TDataTvItems page;
    page.Add(Programme(0, At(2026, 13, 1, 19, 0), 60));
    page.Add(Programme(0, At(2026, 12, 0, 19, 0), 60));
    page.Add(Programme(0, At(2026, 12, 12, 24, 0), 60));
    page.Add(Programme(0, At(2026, 12, 12, 19, 0), 60));
    cache->Merge(page, 0);
    ASSERT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->Item(0).DateTimeStart.Hou, 19);
}

TEST_F(TvCacheTest, SaveAndLoadRoundTripEveryStoredField) {
    auto cache = MakeCache();
    auto p = Programme(3, At(2026, 12, 31, 23, 30), 90, "年越し,特番 & more");
    p->Genre = 3;
    p->GenruStr = J("バラエティ");
    p->Comment = J("説明\r\n二行目");
    p->ExtensionIndex = 1;
    p->SubTitle = J("副題");
    p->TalkNo = 7;
    p->TalkMax = 13;
    p->ReadTvGuide = true;
    p->Status.SetValue(MarkTalkLast, true);
    p->Status.SetValue(MarkTalkNoMoney, true);
    cache->AddItem(std::move(p));
    cache->AddItem(Programme(0, At(2026, 12, 12, 10, 0), 30, "second"));
    EXPECT_TRUE(cache->Save());

    std::vector<SjisString> lines = ReadFileLines(dir / "tvguide.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "5");

    auto loaded = MakeCache();
    EXPECT_EQ(loaded->Load(), 4);
    EXPECT_FALSE(loaded->Loading());
    ASSERT_EQ(loaded->Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(loaded->Item(i).ToRecordLine(), cache->Item(i).ToRecordLine()) << i;
    EXPECT_EQ(loaded->Item(0).Comment, J("説明\r\n二行目"));
    EXPECT_EQ(loaded->Item(0).SubTitle, J("副題"));
}

TEST_F(TvCacheTest, OnlyVersionFiveLoads) {
    SjisString programme = Programme(0, At(2026, 12, 12, 19, 0), 30)->ToRecordLine();
    struct Case {
        std::vector<SjisString> lines;
        int result;
        int count;
    };
    const Case cases[] = {
        {{"5", programme}, 4, 1},
        {{" 5", programme}, 4, 1},
        {{"4", programme}, 2, 0},
        {{"garbage", programme}, 2, 0},
        {{"", programme}, 2, 0},
        {{}, 2, 0},
        {{"5"}, 4, 0},
    };
    for (const auto& c : cases) {
        WriteCacheFile(c.lines);
        auto cache = MakeCache();
        EXPECT_EQ(cache->Load(), c.result) << (c.lines.empty() ? "(empty)" : c.lines[0]);
        EXPECT_EQ(cache->Count(), c.count);
        EXPECT_FALSE(cache->Loading());
    }
    fs::remove(dir / "tvguide.txt");
    EXPECT_EQ(MakeCache()->Load(), 1);
}

TEST_F(TvCacheTest, LoadDropsOnlyProgrammesThatEndedBeforeNow) {
    WriteCacheFile({"5", Programme(0, At(2026, 12, 12, 9, 0), 60, "stops now")->ToRecordLine(),
                    Programme(0, At(2026, 12, 12, 9, 0), 59, "stopped")->ToRecordLine(),
                    Programme(1, At(2026, 12, 12, 9, 30), 300, "running")->ToRecordLine()});
    auto cache = MakeCache();
    cache->Load();
    ASSERT_EQ(cache->Count(), 2);
    EXPECT_EQ(cache->Item(0).Title, Utf8ToSjisStrict("stops now"));
    EXPECT_EQ(cache->Item(1).Title, Utf8ToSjisStrict("running"));
}

TEST_F(TvCacheTest, LoadRunsInSlicesFromTheTimer) {
    std::vector<SjisString> lines{"5"};
    for (int i = 0; i < 250; ++i)
        lines.push_back(Programme(i % 4, At(2026, 12, 13, 4, 0), i + 1)->ToRecordLine());
    WriteCacheFile(lines);
    auto cache = MakeCache();
    cache->SetModified(true);
    EXPECT_EQ(cache->Load(), 4);
    EXPECT_TRUE(cache->Loading());
    EXPECT_EQ(cache->Count(), 101);
    EXPECT_EQ(timers.Tick(TDataTvItemsEx::kLoadIntervalMs), 1);
    EXPECT_EQ(cache->Count(), 202);
    EXPECT_EQ(timers.Tick(TDataTvItemsEx::kLoadIntervalMs), 1);
    EXPECT_EQ(cache->Count(), 250);
    EXPECT_FALSE(cache->Loading());
    EXPECT_EQ(timers.Tick(TDataTvItemsEx::kLoadIntervalMs), 0);  // the timer stopped
    EXPECT_EQ(cache->Item(0).DurationMinutes(), 1);              // the first line after the version
    EXPECT_EQ(cache->Item(249).DurationMinutes(), 250);
}

TEST_F(TvCacheTest, DamagedLinesAreSkippedAndTheRestLoads) {
    auto good = [](int minutes) {
        return Programme(0, At(2026, 12, 12, 20, 0), minutes, "good")->ToRecordLine();
    };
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
        WriteCacheFile({"5", c.line, good(30)});
        auto cache = MakeCache();
        EXPECT_EQ(cache->Load(), 4) << c.name;
        ASSERT_EQ(cache->Count(), c.loaded + 1) << c.name;
        EXPECT_EQ(cache->Item(c.loaded).DurationMinutes(), 30) << c.name;
    }
    WriteCacheFile(
        {"5", replaced("Title=good", "Title=good&"), good(45) + ",Comment=" + bigComment});
    auto cache = MakeCache();
    cache->Load();
    ASSERT_EQ(cache->Count(), 2);
    EXPECT_EQ(cache->Item(0).Title, "good&");
    EXPECT_EQ(cache->Item(1).Comment.size(), bigComment.size());
}

TEST_F(TvCacheTest, DestructionSavesOnlyWhenModifiedAndLoaded) {
    {
        auto cache = MakeCache();
        cache->AddItem(Programme(0, At(2026, 12, 12, 20, 0), 30));
    }
    EXPECT_FALSE(fs::exists(dir / "tvguide.txt"));  // not modified
    {
        auto cache = MakeCache();
        cache->AddItem(Programme(0, At(2026, 12, 12, 20, 0), 30));
        cache->SetModified(true);
    }
    ASSERT_EQ(ReadFileLines(dir / "tvguide.txt").size(), 2u);

    std::vector<SjisString> lines{"5"};
    for (int i = 0; i < 300; ++i)
        lines.push_back(Programme(0, At(2026, 12, 13, 4, 0), i + 1)->ToRecordLine());
    WriteCacheFile(lines);
    {
        auto cache = MakeCache();
        cache->Load();
        cache->SetModified(true);
        ASSERT_TRUE(cache->Loading());
    }
    EXPECT_EQ(ReadFileLines(dir / "tvguide.txt").size(), 301u);  // half a load is not written
}

TEST_F(TvCacheTest, SaveReplacesTheFileAtomicallyUnderItsProperName) {
    WriteFileLines(dir / "TVGUIDE.TXT", {"5", "stale"});
    auto cache = MakeCache();
    cache->AddItem(Programme(0, At(2026, 12, 12, 20, 0), 30));
    cache->Save();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"tvguide.txt"}));
    EXPECT_EQ(ReadFileLines(dir / "tvguide.txt").size(), 2u);
}

TEST_F(TvCacheTest, AFailedSaveAtDestructionIsReported) {
    std::string message;
    {
        auto cache = MakeCache(dir / "missing" / "folder");
        cache->OnSaveError = [&](const std::string& m) { message = m; };
        cache->AddItem(Programme(0, At(2026, 12, 12, 20, 0), 30));
        cache->SetModified(true);
        EXPECT_THROW(cache->Save(), FileError);
    }
    EXPECT_FALSE(message.empty());
}

// Builds random guide pages around "now" with many near-duplicates on CS channels.
class PageMaker {
public:
    explicit PageMaker(unsigned seed) : rng_(seed) {}

    std::unique_ptr<TDataTvItem> Next(int channelLimit) {
        int channel = Pick(-1, channelLimit);
        TDataTvDateTime start = At(2026, 12, 12, 4, 0);
        start.IncMinutes(Pick(0, 24) * 60 + Pick(0, 3) * 5 + Pick(0, 4));
        if (Pick(0, 9) == 0) start.DecHours(8);  // some have ended
        auto p = Programme(channel, start, Pick(0, 3) * 30 + Pick(0, 8), "p");
        p->Title = "t" + std::to_string(Pick(0, 5));
        if (Pick(0, 1)) p->Comment = "c" + std::to_string(Pick(0, 5));
        p->Status.SetValue(Pick(0, 12), true);
        return p;
    }
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

TEST_F(TvCacheTest, IndexedMergeGivesTheSameCacheAsTheLinearScan) {
    auto indexed = MakeCache(dir / "a");
    auto linear = MakeCache(dir / "b");
    linear->LinearLookup = true;
    int reservedCalls = 0;
    auto mark = [&](TDataTvItem& p) {
        ++reservedCalls;
        p.Reserved = p.SerialNo % 3 == 0;
        p.ReservedRdIndex = p.SerialNo % 2;
    };
    indexed->MarkReservedProgramme = mark;
    linear->MarkReservedProgramme = mark;

    PageMaker maker(20261212);
    for (int page = 0; page < 60; ++page) {
        // Channels appear while the caches hold programmes: those have no list.
        if (page == 30) channels.Add().Mode = kKindCsDigital;
        TDataTvItems items;
        for (int i = 0; i < 40; ++i) items.Add(maker.Next(channels.Count()));
        for (int i = 0; i < items.Count(); ++i)
            ASSERT_EQ(indexed->FindSameProgramme(items.Item(i)),
                      indexed->FindSameProgrammeLinear(items.Item(i)));
        int mode = page % 3 == 0 ? 0 : 1;
        indexed->Merge(items, mode);
        linear->Merge(items, mode);
        if (page % 10 == 9) ExpectSameCaches(*indexed, *linear);
    }
    EXPECT_GT(indexed->Count(), 300);
    EXPECT_LT(indexed->Count(), 60 * 40);  // many were merged into existing programmes
    EXPECT_GT(reservedCalls, 2 * 60 * 30);
}

TEST_F(TvCacheTest, LookupMatchesTheLinearScanForOddStarts) {
    auto cache = MakeCache();
    PageMaker maker(7);
    // Odd starts enter only through AddItem; they must still be found as a full scan does.
    std::vector<TDataTvDateTime> odd{At(2026, 12, 0, 19, 0),   At(2026, 13, 1, 0, 2),
                                     At(2026, 11, 31, 23, 58), At(2026, 12, 12, 19, 75),
                                     At(2026, 12, 12, 24, 0),  At(0, 1, 1, 0, 0)};
    for (int i = 0; i < 400; ++i) {
        if (i % 10 == 0) {
            auto p = Programme(maker.Pick(0, 3), odd[static_cast<size_t>(i / 10) % odd.size()],
                               maker.Pick(0, 60));
            cache->AddItem(std::move(p));
        } else {
            cache->AddItem(maker.Next(4));
        }
    }
    for (int i = 0; i < 2000; ++i) {
        auto query = maker.Next(4);
        if (i % 4 == 0) {
            query->DateTimeStart.Assign(odd[static_cast<size_t>(i / 4) % odd.size()]);
            query->DateTimeStart.IncMinutes(maker.Pick(0, 3));
        }
        ASSERT_EQ(cache->FindSameProgramme(*query), cache->FindSameProgrammeLinear(*query)) << i;
    }
}

}  // namespace
