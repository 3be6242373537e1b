// A CS programme sheet as the readers fill it: each programme of the sheet merged on its
// own into the sheet's list, which drops the ones it holds already. Hostile sheets run
// to thousands of rows, so the cost per programme must not grow with the list.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/text_encoding.h"
#include "records/channel_table.h"
#include "records/programme.h"

namespace {

// One CS analogue channel: programmes within five minutes of each other with nearly the
// same length are the same programme there.
const ChannelTable& csChannel() {
    static const ChannelTable* table = [] {
        auto* t = new ChannelTable;
        Channel& c = t->add();
        c.name = J("スカパー");
        c.mode = kKindCsAnalog;
        c.visible = 1;
        return t;
    }();
    return *table;
}

// `count` rows ten minutes apart; every eighth repeats the row before it two minutes
// later (the same programme listed twice).
std::unique_ptr<ProgrammeList> makeSheet(int count) {
    auto sheet = std::make_unique<ProgrammeList>();
    ProgrammeTime start(2026, 12, 12, 4, 0);
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<Programme>();
        p->channel = 0;
        p->title = J("番組") + std::to_string(i);
        p->dateTimeStart.assign(start);
        if (i % 8 == 7) p->dateTimeStart.decMinutes(8);
        p->dateTimeStop.assign(p->dateTimeStart);
        p->dateTimeStop.incMinutes(10);
        start.incMinutes(10);
        sheet->add(std::move(p));
    }
    return sheet;
}

void bmMergeUniqueSheet(benchmark::State& state) {
    const auto sheet = makeSheet(static_cast<int>(state.range(0)));
    const FieldDateTime now(2026, 12, 12, 4, 0);
    int kept = 0;
    for (auto _ : state) {
        ProgrammeList items;
        for (int i = 0; i < sheet->count(); ++i) {
            ProgrammeList one;
            auto p = std::make_unique<Programme>();
            p->assign(sheet->item(i));
            one.add(std::move(p));
            items.mergeUnique(one, now, csChannel());
        }
        kept = items.count();
        benchmark::DoNotOptimize(kept);
    }
    if (kept != sheet->count() - sheet->count() / 8) state.SkipWithError("unexpected merge result");
    state.counters["kept"] = kept;
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * sheet->count());
}
BENCHMARK(bmMergeUniqueSheet)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
