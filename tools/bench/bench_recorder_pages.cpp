// Recorder list pages of 1, 2 and 4 MB, as a recorder serves them and as a broken or
// hostile one might: parsing must take time in proportion to the page's size.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "recorder/frame_pages.h"
#include "recorder/script_pages.h"
#include "records/reservation.h"
#include "sim/recorder_sim.h"

namespace {

// Builds list pages of a requested size in five shapes and times parsing each one at 1, 2 and 4
// MB. Two shapes are generated by the recorder emulator from a repeated reservation. The other
// three are hand-made frame or script pages whose markup never closes where a parser expects it.
// makePage picks the builder, bmParseListPage picks the script or frame parser from the page kind,
// and the complexity fit uses the actual page size, so pages that miss the requested size do not
// skew it.
constexpr size_t kMegabyte = 1024 * 1024;

RecorderModel pageModel(RecorderFamily family) {
    RecorderModel model;
    model.netNaviVersion = family == RecorderFamily::Script ? 3 : 2;
    model.encoderMax = family == RecorderFamily::Script ? 1 : 2;
    return model;
}

// The emulator's list page with enough reservations to reach `bytes`.
SjisString servedList(RecorderFamily family, size_t bytes) {
    RecorderState state = defaultRecorderState();
    RecorderSimConfig config;
    config.family = family;
    config.model = pageModel(family);
    RecorderSeed seed{.title = J("連続ドラマ　第一話"),
                      .channel = state.channels[0].value,
                      .date = "11",
                      .startHour = 21,
                      .endHour = 22,
                      .detail = J("あらすじ")};
    addSeededReservation(family, state, seed);
    // The state is copied, not moved, because it receives the second reservation next.
    config.initial = std::make_unique<RecorderState>(state);
    const size_t oneRow = RecorderSim(std::move(config)).listPage().size();
    addSeededReservation(family, state, seed);
    RecorderSimConfig two;
    two.family = family;
    two.model = pageModel(family);
    two.initial = std::make_unique<RecorderState>(state);
    const size_t rowBytes = RecorderSim(std::move(two)).listPage().size() - oneRow;
    const size_t rows = bytes / rowBytes;
    // Counting starts at 2 because two reservations are already present. The fixed markup comes on
    // top of the rows, so the page is only near `bytes`, not exactly that size.
    for (size_t i = 2; i < rows; ++i) addSeededReservation(family, state, seed);
    RecorderSimConfig full;
    full.family = family;
    full.model = pageModel(family);
    full.initial = std::make_unique<RecorderState>(std::move(state));
    SjisString page = RecorderSim(std::move(full)).listPage();
    return page;
}

// Frame-page rows that all show the number 1: the list ends after the first row.
SjisString misnumberedRows(size_t bytes) {
    const SjisString row = "<tr>\r\n" + frameListRowMarker(1) +
                           "\r\n<td><img src=\"/img/parts/check_on.gif\"></td>\r\n"
                           "<td><a href=\"/program/1/b_proginfo.htm?0\">news</a></td>\r\n"
                           "<td><img src=\"/img/parts/act_R1.gif\"></td>\r\n"
                           "<td class=\"text\">NHK</td>\r\n<td class=\"text\">2004/05/01</td>\r\n"
                           "<td class=\"text\">21:00-22:00</td>\r\n<td class=\"text\">HDD</td>\r\n"
                           "<td class=\"text\">SP</td>\r\n<td class=\"text\">M</td>\r\n</tr>\r\n";
    SjisString page = "<html><body><table>\r\n";
    while (page.size() < bytes) page += row;
    return page + "</table></body></html>\r\n";
}

// One frame-page row whose channel cell is nothing but ">".
SjisString endlessCell(size_t bytes) {
    SjisString page = "<html><body><table>\r\n<tr>\r\n" + frameListRowMarker(1) +
                      "\r\n<td><img src=\"/img/parts/check_on.gif\"></td>\r\n"
                      "<td><a href=\"/program/1/b_proginfo.htm?0\">news</a></td>\r\n"
                      "<td><img src=\"/img/parts/act_R1.gif\"></td>\r\n<td class=\"text\">";
    // The run of ">" is followed by "/td>" with no "<", so no "</td>" ever follows this cell's
    // opening.
    page.append(bytes, '>');
    return page + "/td>\r\n</tr>\r\n</table></body></html>\r\n";
}

// A script list whose values never close.
SjisString unclosedValues(size_t bytes) {
    SjisString page = "<html><body><DIV ID=\"DrawArea\"><script>\r\n";
    // Each index writes eight assignments, c1 to c8, each opening a quoted value. Size is checked
    // only between indexes, so the page overshoots by up to one group of eight.
    for (int i = 0; page.size() < bytes; ++i)
        for (int k = 1; k <= 8; ++k)
            page += "c" + std::to_string(k) + "[" + std::to_string(i) + "]=\"x;";
    return page + "\r\nfunction\tDrawData(){}\r\n</script></DIV></body></html>\r\n";
}

enum class Page { ServedFrame, ServedScript, MisnumberedRows, EndlessCell, UnclosedValues };

SjisString makePage(Page kind, size_t bytes) {
    switch (kind) {
        case Page::ServedFrame:
            return servedList(RecorderFamily::Frame, bytes);
        case Page::ServedScript:
            return servedList(RecorderFamily::Script, bytes);
        case Page::MisnumberedRows:
            return misnumberedRows(bytes);
        case Page::EndlessCell:
            return endlessCell(bytes);
        case Page::UnclosedValues:
            // Falling out of the switch returns the unclosed-values page, which also covers any
            // value outside the enum.
            break;
    }
    return unclosedValues(bytes);
}

void bmParseListPage(benchmark::State& state, Page kind) {
    const SjisString page = makePage(kind, static_cast<size_t>(state.range(0)) * kMegabyte);
    // Both script-family kinds go to the script parser; the other three go to the frame parser.
    const bool script = kind == Page::ServedScript || kind == Page::UnclosedValues;
    const RecorderModel model = pageModel(script ? RecorderFamily::Script : RecorderFamily::Frame);
    ReservationList items;
    for (auto _ : state) {
        if (script)
            parseScriptList(page, items);
        else
            parseFrameList(page, model, items);
        benchmark::DoNotOptimize(items.count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
    state.SetComplexityN(static_cast<int64_t>(page.size()));
    // The number of rows the last parse kept shows how far each malformed page got.
    state.counters["rows"] = static_cast<double>(items.count());
}
BENCHMARK_CAPTURE(bmParseListPage, servedFrame, Page::ServedFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(bmParseListPage, servedScript, Page::ServedScript)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(bmParseListPage, misnumberedRows, Page::MisnumberedRows)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(bmParseListPage, endlessCell, Page::EndlessCell)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(bmParseListPage, unclosedValues, Page::UnclosedValues)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
