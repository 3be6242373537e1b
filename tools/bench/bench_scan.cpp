// Page scanning throughput: the consuming cell walk every reader does, and the
// processing each page gets on arrival. The walk must stay linear in the page size.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "base/text_encoding.h"
#include "net/page_scanning.h"

namespace {

// Builds synthetic pages in memory and times three text routines on them: walking every table cell
// with takeBetween, converting EUC-JP to Shift JIS, and decoding basic entities. The cell walk
// runs at 1 and 4 MB with a linear fit and afterwards checks that it found exactly the number of
// cells the page was built with.
constexpr size_t kMB = 1024 * 1024;
constexpr size_t kCellsPerMB = 20000;

// A guide-like page of `mb` megabytes holding 20,000 table cells per megabyte.
std::string makeCellPage(size_t mb) {
    const size_t cells = kCellsPerMB * mb;
    const size_t cellSize = mb * kMB / cells;  // 52 bytes
    const SjisString title = J("ニュース");
    std::string page;
    page.reserve(mb * kMB);
    for (size_t i = 0; i < cells; ++i) {
        std::string cell = "<td class=\"p\">" + title + std::to_string(i % 10000);
        // Pads each cell so that, with the 5-byte "</td>", it is exactly cellSize long; the prefix
        // must stay under 47 bytes.
        cell.append(cellSize - cell.size() - 5, ' ');
        page += cell + "</td>";
    }
    // Fills the remaining 8,576 bytes of each megabyte with newlines, which hold no cell:
    // 1,048,576 minus 20,000 cells of 52 bytes.
    page.resize(mb * kMB, '\n');
    return page;
}

// EUC-JP text: markup, two-byte kanji and kana, and half-width katakana.
std::string makeEucPage(size_t bytes) {
    const std::string piece = "<td>\xC8\xD6\xC1\xC8\xA4\xA2\xA4\xA4 \x8E\xB1\x8E\xB2 12:00</td>\n";
    std::string page;
    page.reserve(bytes + piece.size());
    while (page.size() < bytes) page += piece;
    page.resize(bytes);
    return page;
}

void bmTakeBetweenWalk(benchmark::State& state) {
    const std::string page = makeCellPage(static_cast<size_t>(state.range(0)));
    size_t cells = 0;
    for (auto _ : state) {
        std::string_view rest = page;
        cells = 0;
        for (;;) {
            SjisString cell = takeBetween("<td", "</td>", rest);
            // The walk stops at the first empty result, so the count check below also catches a
            // walk that stops finding cells early.
            if (cell.empty()) break;
            benchmark::DoNotOptimize(cell.data());
            ++cells;
        }
    }
    if (cells != kCellsPerMB * static_cast<size_t>(state.range(0)))
        state.SkipWithError("the walk missed cells");
    state.counters["cells"] = static_cast<double>(cells);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(bmTakeBetweenWalk)
    ->Arg(1)
    ->Arg(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void bmEucToSjis(benchmark::State& state) {
    const std::string page = makeEucPage(static_cast<size_t>(state.range(0)) * kMB);
    for (auto _ : state) benchmark::DoNotOptimize(eucToSjis(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(bmEucToSjis)->Arg(1)->Unit(benchmark::kMillisecond);

void bmDecodeBasicEntities(benchmark::State& state) {
    std::string page = makeCellPage(1);
    // Overwrites four bytes every 64 without changing the length, giving 16,384 entities in the 1
    // MB page.
    for (size_t i = 0; i < page.size(); i += 64) page.replace(i, 4, "&lt;");
    for (auto _ : state) benchmark::DoNotOptimize(decodeBasicEntities(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(bmDecodeBasicEntities)->Unit(benchmark::kMillisecond);

}  // namespace
