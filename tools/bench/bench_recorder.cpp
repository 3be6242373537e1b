// Recorder pages: parsing a long list and a detail page, and reading every detail of a
// recorder through the emulator over 127.0.0.1.

#include <benchmark/benchmark.h>

#include <memory>

#include "recorder/recorder_client.h"
#include "recorder/frame_pages.h"
#include "recorder/script_pages.h"
#include "sim/recorder_sim.h"
#include "runtime/headless_loop.h"
#include "records/recorders.h"

namespace {

TRdDefineItem BenchModel(RecorderFamily family) {
    TRdDefineItem model;
    model.Name = family == RecorderFamily::Script ? "RD-XD91" : "RD-XS57";
    model.NetNaviVer = family == RecorderFamily::Script ? 3 : 2;
    model.EncoderMax = family == RecorderFamily::Script ? 1 : 2;
    model.Folder = family == RecorderFamily::Script ? 1 : 0;
    return model;
}

std::unique_ptr<RecorderSim> SeededRecorder(RecorderFamily family, int count) {
    RecorderSimConfig config;
    config.Family = family;
    config.Model = BenchModel(family);
    RecorderState state = DefaultRecorderState();
    for (int i = 0; i < count; ++i) {
        RecorderSeed seed{
            .Title = J("連続ドラマ　第") + std::to_string(i) + J("話"),
            .Channel = state.Channels[static_cast<size_t>(i) % state.Channels.size()].Value,
            .Medium = i % 4,
            .ListPosition = i % 2,
            .Date = i % 3 ? "2004/05/01(" + J("土") + ")" : "11",
            .StartHour = i % 24,
            .StartMinute = (i * 7) % 60,
            .EndHour = (i + 1) % 24,
            .EndMinute = (i * 11) % 60,
            .Encoder = i % 2,
            .Detail = J("あらすじ")};
        AddSeededReservation(family, state, seed);
    }
    config.Initial = std::make_unique<RecorderState>(std::move(state));
    return std::make_unique<RecorderSim>(std::move(config));
}

void BM_ParseList200(benchmark::State& state, RecorderFamily family) {
    const auto recorder = SeededRecorder(family, 200);
    const SjisString page = recorder->ListPage();
    const TRdDefineItem model = BenchModel(family);
    TRdScheduleItems items;
    for (auto _ : state) {
        if (family == RecorderFamily::Script)
            ParseRdScriptList(page, items);
        else
            ParseRdList(page, model, items);
        benchmark::DoNotOptimize(items.Count());
    }
    if (items.Count() != 200) state.SkipWithError("the list did not parse to 200 reservations");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK_CAPTURE(BM_ParseList200, frame, RecorderFamily::Frame);
BENCHMARK_CAPTURE(BM_ParseList200, script, RecorderFamily::Script);

// A detail page: the reservation's detail, then the option lists of the same page.
void BM_ParseDetail(benchmark::State& state, RecorderFamily family) {
    const auto recorder = SeededRecorder(family, 3);
    const SjisString page = recorder->DetailPage(1);
    const TRdDefineItem model = BenchModel(family);
    TRdScheduleItems items;
    items.Add();
    for (auto _ : state) {
        if (family == RecorderFamily::Script) {
            ParseRdScriptDetail(page, items, items[0]);
            ParseRdScriptOptions(page, items);
        } else {
            ParseRdDetail(page, model, items[0]);
            ParseRdOptions(page, model, items);
        }
        benchmark::DoNotOptimize(items[0].ChannelStr.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK_CAPTURE(BM_ParseDetail, frame, RecorderFamily::Frame);
BENCHMARK_CAPTURE(BM_ParseDetail, script, RecorderFamily::Script);

class NoMessages final : public IMessageBox {
public:
    MsgResult Show(MsgKind, const SjisString&, const SjisString&) override { return MsgResult::Ok; }
};

// ReadAllDetails of 50 reservations against the emulator: wall time and requests.
void BM_ReadAllDetails50(benchmark::State& state, RecorderFamily family) {
    const auto recorder = SeededRecorder(family, 50);
    HeadlessLoop loop;
    NoMessages messages;
    TRdDefineItems models;
    TDataRdItem entry(models);
    entry.Host = recorder->Host();
    entry.Port = recorder->Port();
    TGetRdRec client(loop, messages);
    client.Recorder = &entry;
    client.Model = BenchModel(family);
    bool done = false;
    client.OnLoopDone = [&](TGetRdRec&) { done = true; };
    client.OnError = [&](TGetRdRec&) { done = true; };
    size_t requests = 0;
    for (auto _ : state) {
        done = false;
        const size_t before = recorder->RequestCount();
        client.ReadAllDetails();
        if (!loop.RunUntil([&] { return done; }, std::chrono::seconds(60)) ||
            client.Items.Count() != 50) {
            state.SkipWithError(("the job did not finish: " + client.ErrorText()).c_str());
            break;
        }
        requests = recorder->RequestCount() - before;
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["reservations"] = 50;
}
BENCHMARK_CAPTURE(BM_ReadAllDetails50, frame, RecorderFamily::Frame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadAllDetails50, script, RecorderFamily::Script)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
