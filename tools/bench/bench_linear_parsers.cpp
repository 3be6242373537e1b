// Scanning steps that hostile pages drive hardest: a title of many episode numbers, and
// a grid cell of many station segments. Both must stay linear in the input size.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/sjis_text.h"
#include "base/text_encoding.h"
#include "guide/channel_discovery.h"
#include "records/channel_table.h"

namespace {

constexpr size_t kMB = 1024 * 1024;

// "特集#1#2#3..." of `mb` megabytes.
std::string makeNumberedTitle(size_t mb) {
    std::string title = J("特集");
    title.reserve(mb * kMB + 16);
    for (int n = 1; title.size() < mb * kMB; ++n) title += "#" + std::to_string(n % 100000);
    return title;
}

// A channel grid whose one cell holds `mb` megabytes of station segments.
std::string makeSegmentCell(size_t mb) {
    std::string page = J("<!--####################番組表/ここから####################-->");
    page += "<TD class=\"st\">";
    const std::string segment =
        "<a title=\"x\" href=\"?ch=5\"><span style=\"color:#FFFFFF;\">5ch</span><b>NHK</b></a>";
    while (page.size() < mb * kMB) page += segment;
    return page + "</TD>";
}

void bmSplitTrailingNumbers(benchmark::State& state) {
    const std::string title = makeNumberedTitle(static_cast<size_t>(state.range(0)));
    std::vector<SjisString> parts;
    for (auto _ : state) {
        splitTrailingNumbers(title, parts);
        benchmark::DoNotOptimize(parts.data());
    }
    if (parts.size() < 2) state.SkipWithError("no numbers split off");
    state.counters["parts"] = static_cast<double>(parts.size());
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * title.size()));
}
BENCHMARK(bmSplitTrailingNumbers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void bmChannelGridSegments(benchmark::State& state) {
    const std::string page = makeSegmentCell(static_cast<size_t>(state.range(0)));
    DiscoveredChannel item;
    int added = 0;
    for (auto _ : state) {
        ChannelTable channels;
        added = parseChannelGridPage(page, item, 1, channels);
        benchmark::DoNotOptimize(added);
    }
    if (added != 1) state.SkipWithError("the station was not found once");
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(bmChannelGridSegments)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
