// Parsing one terrestrial grid page: 60 stations by six hours, every parse step back to
// back (the driver spreads them over its ticks, ten a tick).

#include <benchmark/benchmark.h>

#include "guide/terrestrial_reader.h"
#include "records/channel_table.h"
#include "runtime/headless_loop.h"
#include "sim/guide_sim.h"

namespace {

// Builds one area, "0099", with a single page of 60 stations. Their codes run "0500" to "0559" and
// their numbers 1 to 60. The last field is true for stations 0, 10, 20, 30, 40 and 50.
GuideSimOptions sixtyStations() {
    GuideSimOptions options;
    GuideSimArea area{"0099", {}, {{}}};
    for (int i = 0; i < 60; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%04d", 500 + i);
        area.pages[0].push_back({code, i + 1, J("局") + std::to_string(i),
                                 "bench" + std::to_string(i), GuideSimStyle::Terrestrial,
                                 i % 10 == 0});
    }
    options.layout.areas = {area};
    return options;
}

void bmParseTerrestrialPage(benchmark::State& state) {
    GuideSim sim(sixtyStations());
    const DateTime slot{2006, 12, 6, 16, 0, 0};
    const SjisString page = sim.gridPage("0099", 1, slot);
    HeadlessLoop loop;
    FieldDateTime now(2006, 12, 6, 10, 0);
    ChannelTable channels;
    sim.addTvGuideChannels(channels, "0099");
    GuideSiteAddresses sites;
    TerrestrialReader reader({loop, now, channels, sites});
    int programmes = 0;
    // The callback records the count when the reader finishes a page; if it never runs,
    // `programmes` stays 0.
    reader.onPageDone = [&](GuideReader& r) { programmes = r.items.count(); };
    ProgrammeTime position;
    position.setDateTime(slot);

    // Counted over all iterations and later divided by them, to give steps per page.
    long long steps = 0;
    for (auto _ : state) {
        reader.preparePage(position);
        reader.pageReceived(page);
        while (reader.parseState() != 0) {
            reader.parseStep();
            ++steps;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
    // Items are the iterations times the programmes of the last page read.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * programmes);
    state.counters["programmes"] = programmes;
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["page_kB"] = static_cast<double>(page.size()) / 1024.0;
}
BENCHMARK(bmParseTerrestrialPage)->Unit(benchmark::kMicrosecond);

}  // namespace
