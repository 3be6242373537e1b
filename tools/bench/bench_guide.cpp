// Guide cache figures: loading a full "tvguide.txt", merging a page into caches of
// growing size (the lookup must not scan the whole cache), and filtering the list.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "base/broadcast.h"
#include "base/field_date_time.h"
#include "base/files.h"
#include "base/platform.h"
#include "guide/guide_cache.h"
#include "guide/programme_filter.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "sim/demo_guide.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChannels = 60;

// Timers that never fire: the benchmarks drive loadStep themselves.
class IdleTimers final : public ITimerFactory {
public:
    std::unique_ptr<ITimer> createTimer() override { return std::make_unique<Idle>(); }

private:
    class Idle final : public ITimer {
    public:
        void setInterval(int ms) override { interval_ = ms; }
        int interval() const override { return interval_; }
        void setEnabled(bool e) override { enabled_ = e; }
        bool enabled() const override { return enabled_; }

    private:
        int interval_ = 0;
        bool enabled_ = false;
    };
};

// 30 terrestrial, 10 BS digital, 10 CS analogue and 10 CS digital channels.
const ChannelTable& channels() {
    static ChannelTable* table = [] {
        auto* t = new ChannelTable;
        for (int i = 0; i < kChannels; ++i) {
            Channel& c = t->add();
            c.name = J("チャンネル") + std::to_string(i);
            c.mode = i < 30   ? kKindTerrestrial
                     : i < 40 ? kKindBsDigital
                     : i < 50 ? kKindCsAnalog
                              : kKindCsDigital;
            c.visible = 1;
        }
        return t;
    }();
    return *table;
}

const FieldDateTime kNow(2026, 12, 12, 4, 0);

// `count` programmes spread over the channels, back to back on each channel from now.
std::vector<std::unique_ptr<Programme>> makeProgrammes(int count, unsigned seed) {
    return makeDemoProgrammes(count, kChannels, ProgrammeTime(2026, 12, 12, 4, 0), seed);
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

void bmGuideLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TempFolder folder;
    IdleTimers timers;
    {
        GuideCache writer(kNow, timers, channels(), folder.path());
        for (auto& p : makeProgrammes(count, 1)) writer.addItem(std::move(p));
        writer.save();
    }
    GuideCache cache(kNow, timers, channels(), folder.path());
    for (auto _ : state) {
        cache.load();
        while (!cache.loadStep()) {
        }
        benchmark::DoNotOptimize(cache.count());
    }
    if (cache.count() != count) state.SkipWithError("not every programme loaded");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(folder.path() / "tvguide.txt")) / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(bmGuideLoad)->Arg(20000)->Unit(benchmark::kMillisecond);

// Timers fired by hand, as an event loop with nothing else to do fires them.
class HandTimers final : public ITimerFactory {
public:
    std::unique_ptr<ITimer> createTimer() override {
        auto timer = std::make_unique<Hand>();
        timers_.push_back(timer.get());
        return timer;
    }
    // Fires every enabled timer once; false when none was enabled.
    bool fire() {
        bool fired = false;
        for (Hand* t : timers_) {
            if (!t->enabled() || !t->onTimer) continue;
            fired = true;
            t->onTimer();
        }
        return fired;
    }

private:
    class Hand final : public ITimer {
    public:
        void setInterval(int ms) override { interval_ = ms; }
        int interval() const override { return interval_; }
        void setEnabled(bool e) override { enabled_ = e; }
        bool enabled() const override { return enabled_; }

    private:
        int interval_ = 0;
        bool enabled_ = false;
    };
    std::vector<Hand*> timers_;
};

// The load as the program runs it: load() and then the load timer until the file is
// done, every added programme announced to a listener. Reports the load call (file read
// and first slice), the timer slices, the longest of them (what the window waits at
// most) and the wall time the timer's interval adds.
void bmGuideLoadByTimer(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TempFolder folder;
    {
        IdleTimers idle;
        GuideCache writer(kNow, idle, channels(), folder.path());
        for (auto& p : makeProgrammes(count, 1)) writer.addItem(std::move(p));
        writer.save();
    }
    HandTimers timers;
    GuideCache cache(kNow, timers, channels(), folder.path());
    long long announced = 0;
    ProgrammeReceiver receiver(
        [&](ProgrammeReceiver&, Programme* p) { announced += p != nullptr; });
    cache.onItemAdded.addReceiver(receiver);
    int slices = 0;
    double loadMs = 0;
    double longestMs = 0;
    using Ms = std::chrono::duration<double, std::milli>;
    for (auto _ : state) {
        announced = 0;
        slices = 0;
        longestMs = 0;
        // load() reads the whole file, then parses its first slice.
        auto start = std::chrono::steady_clock::now();
        cache.load();
        loadMs = Ms(std::chrono::steady_clock::now() - start).count();
        for (;;) {
            start = std::chrono::steady_clock::now();
            if (!timers.fire()) break;
            longestMs = std::max(longestMs, Ms(std::chrono::steady_clock::now() - start).count());
            ++slices;
        }
        benchmark::DoNotOptimize(cache.count());
    }
    if (cache.count() != count || announced != count)
        state.SkipWithError("not every programme loaded and announced");
    state.counters["load_call_ms"] = loadMs;
    state.counters["timer_slices"] = slices;
    state.counters["longest_slice_ms"] = longestMs;
    state.counters["timer_wait_s"] = slices * GuideCache::kLoadIntervalMs / 1000.0;
}
BENCHMARK(bmGuideLoadByTimer)->Arg(20000)->Unit(benchmark::kMillisecond);

// A finished page of 500 programmes: half of them already in `base` (CS ones moved by
// a few minutes), half new.
void makePage(const std::vector<std::unique_ptr<Programme>>& base, ProgrammeList& page) {
    std::mt19937 rng(7);
    for (int i = 0; i < 250; ++i) {
        const Programme& known = *base[rng() % base.size()];
        auto p = std::make_unique<Programme>();
        p->assign(known);
        if (channels().item(p->channel).mode == kKindCsAnalog) {
            p->dateTimeStart.incMinutes(2);
            p->dateTimeStop.incMinutes(3);
        }
        page.add(std::move(p));
    }
    for (auto& p : makeProgrammes(250, 3)) {
        p->dateTimeStart.incDays(40);  // after everything cached
        p->dateTimeStop.incDays(40);
        page.add(std::move(p));
    }
}

// The page merged into a cache of state.range(0) programmes, rebuilt before each merge.
void mergeBenchmark(benchmark::State& state, bool linear) {
    const int size = static_cast<int>(state.range(0));
    IdleTimers timers;
    auto base = makeProgrammes(size, 2);
    ProgrammeList page;
    makePage(base, page);
    GuideCache cache(kNow, timers, channels(), fs::temp_directory_path());
    cache.linearLookup = linear;
    for (auto _ : state) {
        state.PauseTiming();
        cache.clear();
        for (const auto& p : base) {
            auto copy = std::make_unique<Programme>();
            copy->assign(*p);
            cache.addItem(std::move(copy));
        }
        state.ResumeTiming();
        cache.merge(page, 1);
    }
    if (cache.count() != size + 250) state.SkipWithError("unexpected merge result");
    state.SetItemsProcessed(state.iterations() * page.count());
}

void bmGuideMerge(benchmark::State& state) { mergeBenchmark(state, false); }
BENCHMARK(bmGuideMerge)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

// The whole-cache scan, for comparison.
void bmGuideMergeLinear(benchmark::State& state) { mergeBenchmark(state, true); }
BENCHMARK(bmGuideMergeLinear)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

// The lookup alone: the page's 500 programmes looked up in an unchanging cache.
void bmGuideFindSame(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    IdleTimers timers;
    auto base = makeProgrammes(size, 2);
    ProgrammeList page;
    makePage(base, page);
    GuideCache cache(kNow, timers, channels(), fs::temp_directory_path());
    for (auto& p : base) cache.addItem(std::move(p));
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < page.count(); ++i) found += cache.findSameProgramme(page.item(i)) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * page.count());
}
BENCHMARK(bmGuideFindSame)->Arg(2000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

void bmGuideAcceptsKeyword(benchmark::State& state) {
    auto programmes = makeProgrammes(20000, 4);
    GenreMap genres;
    TimeBands bands;
    ProgrammeFilter filter(genres, bands);
    filter.setKeyword(J("映画"));
    int accepted = 0;
    for (auto _ : state) {
        accepted = 0;
        for (const auto& p : programmes) accepted += filter.accepts(*p) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
    }
    state.counters["accepted"] = accepted;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(programmes.size()));
}
BENCHMARK(bmGuideAcceptsKeyword)->Unit(benchmark::kMicrosecond);

}  // namespace
