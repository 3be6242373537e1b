// Guide cache figures: loading a full "tvguide.txt", merging a page into caches of
// growing size (the lookup must not scan the whole cache), and filtering the list.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "records/genres.h"
#include "guide/programme_filter.h"
#include "guide/guide_cache.h"
#include "records/channel_table.h"
#include "base/field_date_time.h"
#include "base/files.h"
#include "base/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChannels = 60;

// Timers that never fire: the benchmarks drive LoadStep themselves.
class IdleTimers final : public ITimerFactory {
public:
    std::unique_ptr<ITimer> CreateTimer() override { return std::make_unique<Idle>(); }

private:
    class Idle final : public ITimer {
    public:
        void SetInterval(int ms) override { interval_ = ms; }
        int Interval() const override { return interval_; }
        void SetEnabled(bool e) override { enabled_ = e; }
        bool Enabled() const override { return enabled_; }

    private:
        int interval_ = 0;
        bool enabled_ = false;
    };
};

// 30 terrestrial, 10 BS digital, 10 CS analogue and 10 CS digital channels.
const TConfigChannelItems& Channels() {
    static TConfigChannelItems* table = [] {
        auto* t = new TConfigChannelItems;
        for (int i = 0; i < kChannels; ++i) {
            TConfigChannelItem& c = t->Add();
            c.Name = J("チャンネル") + std::to_string(i);
            c.Mode = i < 30   ? kKindTerrestrial
                     : i < 40 ? kKindBsDigital
                     : i < 50 ? kKindCsAnalog
                              : kKindCsDigital;
            c.Visible = 1;
        }
        return t;
    }();
    return *table;
}

const TDateTimeCtrl kNow(2026, 12, 12, 4, 0);

// `count` programmes spread over the channels, back to back on each channel from now.
std::vector<std::unique_ptr<TDataTvItem>> MakeProgrammes(int count, unsigned seed) {
    std::mt19937 rng(seed);
    const SjisString titles[] = {J("ニュース７"), J("連続ドラマ"), J("映画劇場"), J("天気予報"),
                                 J("アニメ")};
    const SjisString comment = J("出演者と見どころの紹介。今週は特集をお送りします。");
    const SjisString genres[] = {J("ドラマ"), J("映画"), J("ニュース"), J("アニメ")};
    std::vector<TDataTvDateTime> next(kChannels, TDataTvDateTime(2026, 12, 12, 4, 0));
    std::vector<std::unique_ptr<TDataTvItem>> out;
    for (int i = 0; i < count; ++i) {
        int ch = i % kChannels;
        auto p = std::make_unique<TDataTvItem>();
        p->Channel = ch;
        p->DateTimeStart.Assign(next[static_cast<size_t>(ch)]);
        p->DateTimeStop.Assign(p->DateTimeStart);
        p->DateTimeStop.IncMinutes(15 + static_cast<int>(rng() % 8) * 15);
        next[static_cast<size_t>(ch)].Assign(p->DateTimeStop);
        p->Title = titles[rng() % 5] + std::to_string(i);
        p->GenruStr = genres[rng() % 4];
        p->Comment = comment + (rng() % 10 == 0 ? J("映画の話題も。") : SjisString());
        p->Status.SetValue(static_cast<int>(rng() % 13), true);
        out.push_back(std::move(p));
    }
    return out;
}

class TempFolder {
public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("tavimora-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void BM_GuideLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TempFolder folder;
    IdleTimers timers;
    {
        TDataTvItemsEx writer(kNow, timers, Channels(), folder.path());
        for (auto& p : MakeProgrammes(count, 1)) writer.AddItem(std::move(p));
        writer.Save();
    }
    TDataTvItemsEx cache(kNow, timers, Channels(), folder.path());
    for (auto _ : state) {
        cache.Load();
        while (!cache.LoadStep()) {
        }
        benchmark::DoNotOptimize(cache.Count());
    }
    if (cache.Count() != count) state.SkipWithError("not every programme loaded");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(folder.path() / "tvguide.txt")) / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_GuideLoad)->Arg(20000)->Unit(benchmark::kMillisecond);

// A finished page of 500 programmes: half of them already in `base` (CS ones moved by
// a few minutes), half new.
void MakePage(const std::vector<std::unique_ptr<TDataTvItem>>& base, TDataTvItems& page) {
    std::mt19937 rng(7);
    for (int i = 0; i < 250; ++i) {
        const TDataTvItem& known = *base[rng() % base.size()];
        auto p = std::make_unique<TDataTvItem>();
        p->Assign(known);
        if (Channels().Item(p->Channel).Mode == kKindCsAnalog) {
            p->DateTimeStart.IncMinutes(2);
            p->DateTimeStop.IncMinutes(3);
        }
        page.Add(std::move(p));
    }
    for (auto& p : MakeProgrammes(250, 3)) {
        p->DateTimeStart.IncDays(40);  // after everything cached
        p->DateTimeStop.IncDays(40);
        page.Add(std::move(p));
    }
}

// The page merged into a cache of state.range(0) programmes, rebuilt before each merge.
void MergeBenchmark(benchmark::State& state, bool linear) {
    const int size = static_cast<int>(state.range(0));
    IdleTimers timers;
    auto base = MakeProgrammes(size, 2);
    TDataTvItems page;
    MakePage(base, page);
    TDataTvItemsEx cache(kNow, timers, Channels(), fs::temp_directory_path());
    cache.LinearLookup = linear;
    for (auto _ : state) {
        state.PauseTiming();
        cache.Clear();
        for (const auto& p : base) {
            auto copy = std::make_unique<TDataTvItem>();
            copy->Assign(*p);
            cache.AddItem(std::move(copy));
        }
        state.ResumeTiming();
        cache.Merge(page, 1);
    }
    if (cache.Count() != size + 250) state.SkipWithError("unexpected merge result");
    state.SetItemsProcessed(state.iterations() * page.Count());
}

void BM_GuideMerge(benchmark::State& state) { MergeBenchmark(state, false); }
BENCHMARK(BM_GuideMerge)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

// The whole-cache scan, for comparison.
void BM_GuideMergeLinear(benchmark::State& state) { MergeBenchmark(state, true); }
BENCHMARK(BM_GuideMergeLinear)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

// The lookup alone: the page's 500 programmes looked up in an unchanging cache.
void BM_GuideFindSame(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    IdleTimers timers;
    auto base = MakeProgrammes(size, 2);
    TDataTvItems page;
    MakePage(base, page);
    TDataTvItemsEx cache(kNow, timers, Channels(), fs::temp_directory_path());
    for (auto& p : base) cache.AddItem(std::move(p));
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < page.Count(); ++i) found += cache.FindSameProgramme(page.Item(i)) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * page.Count());
}
BENCHMARK(BM_GuideFindSame)->Arg(2000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_GuideAcceptsKeyword(benchmark::State& state) {
    auto programmes = MakeProgrammes(20000, 4);
    TDataGenruItems genres;
    TDataTimeRectItems bands;
    TDataSearchTv filter(genres, bands);
    filter.SetKeyword(J("映画"));
    int accepted = 0;
    for (auto _ : state) {
        accepted = 0;
        for (const auto& p : programmes) accepted += filter.Accepts(*p) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
    }
    state.counters["accepted"] = accepted;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(programmes.size()));
}
BENCHMARK(BM_GuideAcceptsKeyword)->Unit(benchmark::kMicrosecond);

}  // namespace
