// Recorder pages: parsing a long list and a detail page, and reading every detail of a
// recorder through the emulator over 127.0.0.1.

#include <benchmark/benchmark.h>

#include <memory>

#include "recorder/frame_pages.h"
#include "recorder/recorder_client.h"
#include "recorder/script_pages.h"
#include "records/recorders.h"
#include "runtime/headless_loop.h"
#include "sim/recorder_sim.h"

namespace {

// Builds a recorder emulator seeded with a given number of reservations of either family and times
// three things against it: parsing its list page, parsing one detail page with its option lists,
// and a client reading every reservation's detail from the emulator's host and port. benchModel
// gives the same model settings to the emulator and to the parsers or client, so both sides expect
// the same page layout. Pages are generated once before each timing loop, and the timed loops
// reuse their reservation lists.
RecorderModel benchModel(RecorderFamily family) {
    RecorderModel model;
    model.name = family == RecorderFamily::Script ? "RD-XD91" : "RD-XS57";
    model.netNaviVersion = family == RecorderFamily::Script ? 3 : 2;
    model.encoderMax = family == RecorderFamily::Script ? 1 : 2;
    model.folder = family == RecorderFamily::Script ? 1 : 0;
    return model;
}

// Reservations vary by index. Channels cycle through the default state's list and medium cycles 0
// to 3. Every third index (0, 3, 6...) gets the short date "11" instead of a full date, so both
// forms appear. For i = 5 the times run from 5:35 to 6:55.
std::unique_ptr<RecorderSim> seededRecorder(RecorderFamily family, int count) {
    RecorderSimConfig config;
    config.family = family;
    config.model = benchModel(family);
    RecorderState state = defaultRecorderState();
    for (int i = 0; i < count; ++i) {
        RecorderSeed seed{
            .title = J("連続ドラマ　第") + std::to_string(i) + J("話"),
            .channel = state.channels[static_cast<size_t>(i) % state.channels.size()].value,
            .medium = i % 4,
            .listPosition = i % 2,
            .date = i % 3 ? "2004/05/01(" + J("土") + ")" : "11",
            .startHour = i % 24,
            .startMinute = (i * 7) % 60,
            .endHour = (i + 1) % 24,
            .endMinute = (i * 11) % 60,
            .encoder = i % 2,
            .detail = J("あらすじ")};
        addSeededReservation(family, state, seed);
    }
    config.initial = std::make_unique<RecorderState>(std::move(state));
    return std::make_unique<RecorderSim>(std::move(config));
}

void bmParseList200(benchmark::State& state, RecorderFamily family) {
    const auto recorder = seededRecorder(family, 200);
    // The page and model are made outside the timed loop, so only parsing is measured.
    const SjisString page = recorder->listPage();
    const RecorderModel model = benchModel(family);
    ReservationList items;
    for (auto _ : state) {
        if (family == RecorderFamily::Script)
            parseScriptList(page, items);
        else
            parseFrameList(page, model, items);
        benchmark::DoNotOptimize(items.count());
    }
    // Every iteration reuses the same list, so this check passes only if each parse leaves exactly
    // 200 reservations rather than adding to the previous ones.
    if (items.count() != 200) state.SkipWithError("the list did not parse to 200 reservations");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK_CAPTURE(bmParseList200, frame, RecorderFamily::Frame);
BENCHMARK_CAPTURE(bmParseList200, script, RecorderFamily::Script);

// A detail page: the reservation's detail, then the option lists of the same page.
void bmParseDetail(benchmark::State& state, RecorderFamily family) {
    const auto recorder = seededRecorder(family, 3);
    const SjisString page = recorder->detailPage(1);
    const RecorderModel model = benchModel(family);
    ReservationList items;
    // One empty reservation receives the parsed detail, while the option parsers get the whole
    // list.
    items.add();
    for (auto _ : state) {
        if (family == RecorderFamily::Script) {
            parseScriptDetail(page, items, items[0]);
            parseScriptOptions(page, items);
        } else {
            parseFrameDetail(page, model, items[0]);
            parseFrameOptions(page, model, items);
        }
        benchmark::DoNotOptimize(items[0].channelValue.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK_CAPTURE(bmParseDetail, frame, RecorderFamily::Frame);
BENCHMARK_CAPTURE(bmParseDetail, script, RecorderFamily::Script);

class NoMessages final : public IMessageBox {
public:
    // Answers Ok to every message without showing anything, so no prompt can block the headless
    // run.
    MsgResult show(MsgKind, const SjisString&, const SjisString&) override { return MsgResult::Ok; }
};

// readAllDetails of 50 reservations against the emulator: wall time and requests.
void bmReadAllDetails50(benchmark::State& state, RecorderFamily family) {
    const auto recorder = seededRecorder(family, 50);
    HeadlessLoop loop;
    NoMessages messages;
    RecorderModels models;
    Recorder entry(models);
    entry.host = recorder->host();
    entry.port = recorder->port();
    RecorderClient client(loop, messages);
    client.recorder = &entry;
    client.model = benchModel(family);
    bool done = false;
    // Success and error both set the same flag, so runUntil stops on either outcome; the item
    // count then tells which one happened.
    client.onLoopDone = [&](RecorderClient&) { done = true; };
    client.onError = [&](RecorderClient&) { done = true; };
    size_t requests = 0;
    for (auto _ : state) {
        done = false;
        // The difference from this snapshot is what one full read costs in requests; the counter
        // keeps the last iteration's figure.
        const size_t before = recorder->requestCount();
        client.readAllDetails();
        // The 60-second limit keeps a hung job from stalling the run. A timeout, or a result with
        // other than 50 items, reports the client's error text and stops the benchmark.
        if (!loop.runUntil([&] { return done; }, std::chrono::seconds(60)) ||
            client.items.count() != 50) {
            state.SkipWithError(("the job did not finish: " + client.errorText()).c_str());
            break;
        }
        requests = recorder->requestCount() - before;
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["reservations"] = 50;
}
// Real time is used because most of the job is spent waiting on the loop and the emulator, which
// CPU time would not count.
BENCHMARK_CAPTURE(bmReadAllDetails50, frame, RecorderFamily::Frame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bmReadAllDetails50, script, RecorderFamily::Script)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
