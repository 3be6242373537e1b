// Programme list figures (offscreen Qt): the first screenful of a 20,000-programme guide,
// a sort by each key and a filter change. Each reports the time until the first
// screenful is drawn, and, as counters, the whole background fill that follows: its
// ticks, their CPU time together and the longest one (the most the window waits; the
// timer leaves 500 ms between ticks).
//
//   tavimora-gui-bench --benchmark_filter=ProgrammeList

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <ctime>
#include <memory>

#include "base/keyed_record.h"
#include "base/platform.h"
#include "guide/guide_cache.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "sim/demo_guide.h"
#include "ui/qt_text.h"
#include "views/programme_list.h"

namespace {

constexpr int kProgrammes = 20000;
constexpr int kChannels = 60;

// One application object for every GUI benchmark of the executable, offscreen unless
// the caller chose a platform.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tavimora-gui-bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    installJapaneseFont();
    // The offscreen platform remarks on every grab; the figures are what matters here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            fprintf(stderr, "%s%s\n", type == QtDebugMsg ? "" : "qt: ", qPrintable(text));
    });
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The cache's load timer is never used: the programmes are added directly.
class NoTimers final : public ITimerFactory {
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

// A loaded guide, the shipped column set and the list, shown at a desktop size.
struct ListRig {
    ListRig() : recorders(models) {
        ensureApplication();
        SectionedText definitions;
        definitions.loadFromFile(TAVIMORA_SHIPPED_DATA "/define.ini");
        columns.loadDefaults(definitions);
        genres.loadDefaults(definitions);
        timeBands.loadDefaults(definitions);
        for (int i = 0; i < kChannels; ++i) {
            Channel& c = channels.add();
            c.name = J("チャンネル") + std::to_string(i);
            c.visible = 1;
        }
        guide = std::make_unique<GuideCache>(FieldDateTime(2026, 12, 12, 4, 0), timers, channels,
                                             std::filesystem::temp_directory_path());
        for (auto& p :
             makeDemoProgrammes(kProgrammes, kChannels, ProgrammeTime(2026, 12, 12, 4, 0), 5))
            guide->addItem(std::move(p));
        list = std::make_unique<ProgrammeListPanel>(
            ProgrammeListSources{*guide, columns, channels, recorders, genres, timeBands});
        list->resize(1200, 800);
        list->show();
        QApplication::processEvents();
    }

    // The list drawn as the screen would show it.
    void draw() { benchmark::DoNotOptimize(list->grab().cacheKey()); }

    // The column position that shows `mode`.
    int columnOf(int mode) const {
        for (int i = 0; i < columns.columns.count(); ++i)
            if (columns.columns.item(i).mode == mode) return i;
        return -1;
    }

    struct Fill {
        int ticks = 0;
        double totalMs = 0;
        double longestMs = 0;
    };
    // The background fill run tick after tick without the timer's wait, in CPU time of
    // the window's thread (the machine may be busy with other work).
    Fill fillAll() {
        Fill fill;
        while (list->pending()) {
            const double start = threadCpuMs();
            list->fillStep();
            const double ms = threadCpuMs() - start;
            fill.totalMs += ms;
            fill.longestMs = std::max(fill.longestMs, ms);
            ++fill.ticks;
        }
        return fill;
    }

    void report(benchmark::State& state, const Fill& fill) const {
        state.counters["rows"] = list->rowCount();
        state.counters["fill_ticks"] = fill.ticks;
        state.counters["fill_cpu_ms"] = fill.totalMs;
        state.counters["fill_longest_tick_cpu_ms"] = fill.longestMs;
    }

    RecorderModels models;
    Recorders recorders;
    NoTimers timers;
    ChannelTable channels;
    ListColumnSet columns;
    GenreMap genres;
    TimeBands timeBands;
    std::unique_ptr<GuideCache> guide;
    std::unique_ptr<ProgrammeListPanel> list;
};

// The guide is loaded; the list shows its first screenful. With an argument, every
// title is that many double-byte characters long (a damaged or hostile guide).
void bmProgrammeListFirstScreen(benchmark::State& state) {
    ListRig rig;
    if (const int length = static_cast<int>(state.range(0)); length > 0) {
        SjisString title;
        for (int i = 0; i < length; ++i) title += J("番");
        for (int i = 0; i < rig.guide->count(); ++i) rig.guide->item(i).title = title;
    }
    ListRig::Fill fill;
    for (auto _ : state) {
        rig.list->restart();
        rig.draw();
        state.PauseTiming();
        fill = rig.fillAll();
        state.ResumeTiming();
    }
    rig.report(state, fill);
    if (rig.list->rowCount() != kProgrammes) state.SkipWithError("not every programme listed");
}
BENCHMARK(bmProgrammeListFirstScreen)
    ->ArgName("title_chars")
    ->Arg(0)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// A header click on the column of `mode` in a full list: the first screenful in the new
// order, then the fill.
void bmProgrammeListSort(benchmark::State& state) {
    ListRig rig;
    rig.fillAll();
    const int mode = static_cast<int>(state.range(0));
    const int position = rig.columnOf(mode);
    ListRig::Fill fill;
    for (auto _ : state) {
        rig.list->columnClick(position);
        rig.draw();
        state.PauseTiming();
        fill = rig.fillAll();
        state.ResumeTiming();
    }
    rig.report(state, fill);
    state.SetLabel("key " + std::to_string(static_cast<int>(rig.list->sortKey())));
    if (rig.list->rowCount() != kProgrammes) state.SkipWithError("not every programme listed");
}
BENCHMARK(bmProgrammeListSort)
    ->ArgName("mode")
    ->Arg(kColumnStart)
    ->Arg(kColumnTitle)
    ->Arg(kColumnChannel)
    ->Arg(kColumnEpisodeNumber)
    ->Arg(kColumnGenre)
    ->Unit(benchmark::kMillisecond);

// A filter change in a full list: a keyword typed (one programme in ten mentions it in
// its description) and taken away again, or a genre chosen and "all" again.
void bmProgrammeListRefilter(benchmark::State& state) {
    ListRig rig;
    rig.fillAll();
    const bool keyword = state.range(0) == 0;
    bool on = false;
    ListRig::Fill fill;
    for (auto _ : state) {
        on = !on;
        if (keyword)
            rig.list->filter().setKeyword(on ? J("映画") : SjisString());
        else
            rig.list->filter().setGenreNo(on ? 0 : -1);
        rig.draw();
        state.PauseTiming();
        fill = rig.fillAll();
        state.ResumeTiming();
    }
    rig.report(state, fill);
    state.SetLabel(keyword ? "keyword" : "genre");
}
BENCHMARK(bmProgrammeListRefilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
