// The programme grid at full-screen size: a whole paint, and the layout and paint that
// one scroll step of an hour or of a channel costs. 60 channels, a guide day each.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "guide/guide_cache.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"
#include "views/programme_grid.h"

namespace {

// Builds one shared rig: 60 visible channels, six genre mappings, a generated guide day per
// channel, and a 1920×1080 programme grid shown offscreen and rendered into a reused image. The
// rig is a single static instance, and its grid state carries over between benchmarks, so each
// benchmark first sets the zoom and position it needs. The timed loops change the hour or first
// column and then repaint, so each measured step includes the layout that the scroll causes.
constexpr int kChannels = 60;

struct GridBench {
    GridBench() {
        for (int c = 0; c < kChannels; ++c) {
            Channel& channel = channels.add();
            channel.name = utf8ToSjisStrict("放送局" + std::to_string(c));
            channel.visible = 1;
        }
        const char* genreTexts[] = {"映画", "音楽", "ドラマ", "アニメ", "スポーツ", "ニュース"};
        for (int g = 0; g < 6; ++g) {
            GenreMapping& m = genres.add();
            m.guideGenreText = utf8ToSjisStrict(genreTexts[g]);
            m.recorderGenre = g;
        }
        // A guide day from 04:00: programmes of 15 to 120 minutes, titles and descriptions
        // long enough to wrap.
        for (int c = 0; c < kChannels; ++c) {
            ProgrammeTime start(2026, 12, 12, 4, 0);
            // Programmes are added until one would start at or after the next day's 04:00, so the
            // last one may run past it.
            for (int i = 0; start.compare(ProgrammeTime(2026, 12, 13, 4, 0)) < 0; ++i) {
                // Lengths cycle from 15 to 120 minutes in steps of 15. Channel 0's first programme
                // is 15 minutes; channel 1's is 15 × (1 + 7 % 8) = 120.
                const int minutes = 15 * (1 + (c * 7 + i * 3) % 8);
                auto p = std::make_unique<Programme>();
                p->channel = c;
                p->dateTimeStart.assign(start);
                p->dateTimeStop.assign(start);
                p->dateTimeStop.incMinutes(minutes);
                p->title = utf8ToSjisStrict("連続ドラマ「春の坂道」第" + std::to_string(i + 1) +
                                            "話スペシャル");
                p->comment = utf8ToSjisStrict(
                    "出演：山田太郎、鈴木花子。今日のテーマは「春の旅」。話題のニュースを"
                    "詳しく伝える。ゲストを迎えてお届けする。見どころ満載の９０分。");
                p->genreText = utf8ToSjisStrict(genreTexts[(c + i) % 6]);
                guide.addItem(std::move(p));
                start.incMinutes(minutes);
            }
        }
        grid = std::make_unique<ProgrammeGrid>(ProgrammeGridSources{.guide = guide,
                                                                    .channels = channels,
                                                                    .genres = genres,
                                                                    .timeBands = timeBands,
                                                                    .runners = nullptr,
                                                                    .now = now,
                                                                    .settings = nullptr});
        // The grid is shown and given an event pass before the image is sized, so the surface
        // already has its full-screen size.
        grid->resize(1920, 1080);
        grid->show();
        QApplication::processEvents();
        // The image is made once and painted over each time without being cleared.
        image = QImage(grid->surface().size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() {
        QPainter painter(&image);
        grid->surface().render(&painter);
    }

    QTemporaryDir dir;
    QtTimerFactory timers;
    FieldDateTime now{2026, 12, 12, 10, 0};
    ChannelTable channels;
    GenreMap genres;
    TimeBands timeBands;
    // Members are built in declaration order, so dir, timers, now and channels exist before the
    // guide cache that takes them.
    GuideCache guide{now, timers, channels, dir.path().toStdString()};
    std::unique_ptr<ProgrammeGrid> grid;
    QImage image;
};

GridBench& rig() {
    // The rig is built once, on first use, which happens while benchmarks run inside main, after
    // the QApplication exists.
    static GridBench bench;
    return bench;
}

// range(0): 0 the default zoom (7 channels, 6 hours), 1 the densest (11 channels, 10 hours).
void zoom(GridBench& b, int densest) {
    while (b.grid->channelCount() > 7) b.grid->channelsFewer();
    while (b.grid->hourCount() > 6) b.grid->hoursFewer();
    // Shrinking alone reaches the default zoom. For the densest zoom, each axis then grows until
    // its More call returns false.
    if (!densest) return;
    while (b.grid->channelsMore()) {
    }
    while (b.grid->hoursMore()) {
    }
}

void BM_GridFullPaint(benchmark::State& state) {
    GridBench& b = rig();
    zoom(b, static_cast<int>(state.range(0)));
    b.grid->setHourPosition(6);
    b.grid->setFirstColumn(0);
    for (auto _ : state) b.paint();
    state.counters["cells"] = static_cast<double>(b.grid->cells().size());
}
BENCHMARK(BM_GridFullPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridScrollHour(benchmark::State& state) {
    GridBench& b = rig();
    zoom(b, static_cast<int>(state.range(0)));
    b.grid->setFirstColumn(0);
    int step = 0;
    for (auto _ : state) {
        // Alternates between hour positions 6 and 7, so every iteration scrolls one hour.
        b.grid->setHourPosition(6 + (step++ & 1));
        b.paint();
    }
}
BENCHMARK(BM_GridScrollHour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridScrollChannel(benchmark::State& state) {
    GridBench& b = rig();
    zoom(b, static_cast<int>(state.range(0)));
    b.grid->setHourPosition(6);
    int step = 0;
    for (auto _ : state) {
        // Alternates first columns 10 and 11, one channel step per iteration.
        b.grid->setFirstColumn(10 + (step++ & 1));
        b.paint();
    }
}
BENCHMARK(BM_GridScrollChannel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Scrolling on through the guide day an hour at a time (and back to its start): every
// step brings new programmes and cuts others at the window's edges.
void BM_GridScrollOnward(benchmark::State& state) {
    GridBench& b = rig();
    zoom(b, static_cast<int>(state.range(0)));
    b.grid->setFirstColumn(0);
    // The default 6 hours gives 19 positions (0 to 18); the densest 10 hours gives 15.
    const int positions = 25 - b.grid->hourCount();  // the guide holds one day from 04:00
    int step = 0;
    for (auto _ : state) {
        b.grid->setHourPosition(step++ % positions);
        b.paint();
    }
}
BENCHMARK(BM_GridScrollOnward)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is only a default; a platform already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    installJapaneseFont();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
