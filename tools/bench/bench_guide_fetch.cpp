// A full seven-day guide fetch of 60 channels: `tavimora-cli guide fetch` as a process
// against the guide-site emulator, with its wall time, CPU time, peak memory and the
// number of requests it made. The readers are paced by the driver's 100 ms tick (ten
// grid cells per tick), so the wall time is mostly waiting by design.
//
//   tavimora-bench --benchmark_filter=GuideFetch

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/keyed_record.h"
#include "base/platform.h"
#include "records/channel_table.h"
#include "records/settings_file.h"
#include "sim/guide_sim.h"

// The spawned CLI gets this environment unchanged, so it sees the same variables as the benchmark.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Returns the folder of the running binary, read through the Linux /proc/self/exe link. If that
// link can't be read, it falls back to the working directory, so tavimora-cli is looked for there
// instead.
fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// The default areas (28 terrestrial and BS stations of Tokyo, Osaka, Aichi and BS
// digital) and CS lists grown to 16 channels each: 60 channels.
GuideSimLayout sixtyChannels() {
    GuideSimLayout layout = GuideSimLayout::standard();
    // Appends one extra genre to a CS list, holding `count` channels numbered from `first`. The
    // code of each channel is its number plus 1000 as text (370 gives "1370"). Its name is the
    // prefix and the number, kept both as Shift JIS, where a failed conversion is strict, and as
    // UTF-8.
    auto grow = [](std::vector<GuideSimCsGenre>& genres, int first, int count, GuideSimStyle style,
                   const std::string& prefix) {
        GuideSimCsGenre extra{J("総合"), {}};
        for (int i = 0; i < count; ++i) {
            int number = first + i;
            extra.channels.push_back({std::to_string(1000 + number), number,
                                      utf8ToSjisStrict(prefix + std::to_string(number)),
                                      prefix + std::to_string(number), style, false});
        }
        genres.push_back(std::move(extra));
    };
    // Adds analogue numbers 370 to 379 and digital numbers 840 to 850. The check on the channel
    // count below confirms that the total comes to 60.
    grow(layout.csAnalog, 370, 10, GuideSimStyle::CsAnalog, "ＣＳ");
    grow(layout.csDigital, 840, 11, GuideSimStyle::CsDigital, "ＣＳ１１０－");
    return layout;
}

// The status stays -1 when the spawn fails or the child does not exit normally, so anything but 0
// counts as a failure.
struct Fetch {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double maxRssMiB = 0;
    int status = -1;
};

Fetch runFetch(const fs::path& folder, int days) {
    std::string program = (executableFolder() / "tavimora-cli").string();
    std::vector<std::string> all{
        program, "guide", "fetch", "--data-dir", folder.string(), "--days", std::to_string(days)};
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string log = (folder / "fetch.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened on the log and truncated, and only then duplicated onto 2, so stdout
    // and stderr both land in fetch.log. Swapping the two actions would point stderr at the old
    // stdout.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    Fetch fetch;
    // The clock starts before the spawn, so the wall time includes process startup.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn returns zero times and status -1.
    if (rc != 0) return fetch;
    int status = 0;
    rusage usage{};
    // wait4 reaps this one child and fills `usage` with its own resource use, not a total over
    // every child.
    wait4(pid, &status, 0, &usage);
    fetch.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // User and system CPU are added: whole seconds plus summed microseconds over 1e6. For example,
    // 1 s 600000 µs of user time and 0 s 500000 µs of system time give 1 + 1.1 = 2.1 s.
    fetch.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    fetch.maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    // A child ended by a signal reports -1, the same as a spawn failure.
    fetch.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return fetch;
}

void bmGuideFetchSevenDays60Channels(benchmark::State& state) {
    const int days = 7;
    GuideSimOptions options;
    // A fixed seed.
    options.seed = 42;
    options.days = 0;
    options.layout = sixtyChannels();
    GuideSim sim(options);
    // Started once, before the loop; the CLI fetches its pages from this emulator.
    sim.start();

    ChannelTable channels;
    for (const char* area : {"0013", "0027", "0023"})
        sim.addTvGuideChannels(channels, area, kKindTerrestrial);
    sim.addTvGuideChannels(channels, "3001", kKindBsDigital);
    sim.addCsAnalogChannels(channels);
    sim.addCsDigitalChannels(channels);
    // If the layout no longer yields exactly 60 channels, the benchmark stops with an error
    // instead of timing a different workload.
    if (channels.count() != 60) {
        state.SkipWithError(
            ("the layout gives " + std::to_string(channels.count()) + " channels, not 60").c_str());
        return;
    }

    for (auto _ : state) {
        state.PauseTiming();
        std::random_device rd;
        // A random suffix gives each run its own folder, so a kept folder from a failed run
        // doesn't clash with the next one.
        fs::path folder = fs::temp_directory_path() / ("tavimora-bench-" + std::to_string(rd()));
        fs::create_directories(folder);
        {
            SettingsFile save(folder);
            KeyedRecord lines;
            channels.writeSection(lines);
            save.store().setSection("Channel", lines);
            // The site addresses come from the running emulator, so the CLI's requests go to it.
            GuideSiteAddresses sites = sim.sites();
            save.store().setSection(
                "TvSite",
                std::vector<SjisString>{"TvGuide=" + sites.tvGuide, "CsAnalog=" + sites.csAnalog,
                                        "CsDigital=" + sites.csDigital});
        }
        // The server's counter covers its whole life, so the requests of this fetch are the
        // difference taken after the run.
        const size_t requestsBefore = sim.server()->requestCount();
        state.ResumeTiming();

        Fetch fetch = runFetch(folder, days);

        state.PauseTiming();
        // Under manual time, the reported time is the child's wall time alone; the paused setup
        // does not add to it.
        state.SetIterationTime(fetch.wallSeconds);
        state.counters["wall_s"] = fetch.wallSeconds;
        state.counters["cpu_s"] = fetch.cpuSeconds;
        state.counters["peak_rss_MiB"] = fetch.maxRssMiB;
        state.counters["requests"] =
            static_cast<double>(sim.server()->requestCount() - requestsBefore);
        std::vector<SjisString> cached;
        try {
            // A missing or unreadable cache leaves `cached` empty, and the programmes counter then
            // reads 0.
            cached = readFileLines(folder / "tvguide.txt");
        } catch (const FileError&) {
        }
        // The first line of the cache is not counted: 12001 lines give 12000 programmes.
        state.counters["programmes"] =
            cached.empty() ? 0.0 : static_cast<double>(cached.size() - 1);
        // A failed run keeps its folder and log to look at; a successful run deletes its folder.
        if (fetch.status != 0)
            state.SkipWithError(("tavimora-cli guide fetch ended with " +
                                 std::to_string(fetch.status) + "; see " +
                                 (folder / "fetch.log").string())
                                    .c_str());
        else
            fs::remove_all(folder);
        state.ResumeTiming();
    }
}
// A single iteration, timed by hand in seconds, since one fetch takes long wall time.
BENCHMARK(bmGuideFetchSevenDays60Channels)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
