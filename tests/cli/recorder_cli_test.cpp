// tavimora-cli recorder, run as a process against tavimora-sim recorder processes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "process.h"
#include "records/reservation.h"
#include "sim/recorder_sim.h"
#include "base/files.h"

namespace fs = std::filesystem;

namespace {

// A tavimora-sim recorder process on a port of its own choosing, stopped at destruction.
class SimProcess {
public:
    SimProcess(const std::string& family, const std::string& model, const fs::path& state,
               const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"recorder", "--family", family,    "--port",      "0",
                                      "--model",  model,      "--state", state.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // "recorder frame RD-XS40 on http://127.0.0.1:<port> page <n>"
        const std::string line = process_.StartAndReadLine(BuiltProgram("tavimora-sim"), args);
        const size_t at = line.find("127.0.0.1:");
        if (at != std::string::npos) port_ = std::stoi(line.substr(at + 10));
    }

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Stop() { process_.Terminate(); }

private:
    ChildProcess process_;
    int port_ = 0;
};

RecorderSeed Seed(const char* title, const char* date, int hour, const char* channel, int list,
                  bool exec) {
    return RecorderSeed{.Title = J(title),
                        .Channel = channel,
                        .Medium = 0,
                        .ListPosition = list,
                        .Date = J(date),
                        .StartHour = hour,
                        .StartMinute = 15,
                        .EndHour = hour + 1,
                        .EndMinute = 0,
                        .Exec = exec,
                        .Detail = J("説明")};
}

void WriteState(const fs::path& path, RecorderFamily family) {
    RecorderState state = DefaultRecorderState();
    for (const RecorderSeed& seed : {Seed("朝ドラ", "2026/12/12(土)", 8, "1", 0, true),
                                     Seed("ニュース", "11", 19, "3", 1, false)})
        AddSeededReservation(family, state, seed);
    WriteFileAtomic(path, FormatRecorderState(state));
}

// Title, repeat or date, times and active flag of each reservation the emulator holds.
std::vector<std::string> Held(const fs::path& state) {
    std::vector<std::string> out;
    for (const RecorderReservation& r : LoadRecorderStateFile(state).Reservations)
        out.push_back(SjisToUtf8(r.Field("title_name")) + "|" + SjisToUtf8(r.Field("date")) + "|" +
                      r.Field("start_hour") + ":" + r.Field("start_minute") + "-" +
                      r.Field("end_hour") + ":" + r.Field("end_minute") + "|" + r.Field("bExec") +
                      "|" + SjisToUtf8(r.Field("detail")));
    return out;
}

const struct {
    const char* family;
    const char* model;
    RecorderFamily kind;
} kFamilies[] = {{"frame", "RD-XS40", RecorderFamily::Frame},
                 {"script", "RD-XD91", RecorderFamily::Script}};

TEST(RecorderCli, ListBackupAndRestoreRoundTrip) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.family);
        TempDir dir;
        const fs::path state = dir / "state.txt";
        WriteState(state, f.kind);
        const std::vector<std::string> seeded = Held(state);
        ASSERT_EQ(seeded.size(), 2u);
        SimProcess sim(f.family, f.model, state);
        ASSERT_GT(sim.Port(), 0);
        const std::vector<std::string> base{"recorder",
                                            "--model",
                                            f.model,
                                            "--host",
                                            "http://127.0.0.1",
                                            "--port",
                                            std::to_string(sim.Port()),
                                            "--data-dir",
                                            dir.path().string()};
        auto run = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = base;
            args.insert(args.end(), extra.begin(), extra.end());
            return RunCli(dir, args);
        };

        ProcessOutcome list = run({"list"});
        ASSERT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out,
                  "ON\tR1\t2026/12/12\t08:15-09:00\tNHK総合\t朝ドラ\n"
                  "OFF\tR1\t毎日\t19:15-20:00\tNHK教育\tニュース\n");

        const fs::path file = dir / "backup.rdr";
        ProcessOutcome backup = run({"backup", file.string()});
        ASSERT_EQ(backup.status, 0) << backup.err;
        TRdScheduleItems saved;
        ASSERT_TRUE(saved.LoadFromFile(file));
        ASSERT_EQ(saved.Count(), 2);
        EXPECT_EQ(saved[0].Comment, J("説明"));

        ProcessOutcome add = run({"restore", file.string(), "--add"});
        ASSERT_EQ(add.status, 0) << add.err;
        std::vector<std::string> twice = seeded;
        twice.insert(twice.end(), seeded.begin(), seeded.end());
        EXPECT_EQ(Held(state), twice);

        ProcessOutcome replace = run({"restore", file.string(), "--replace"});
        ASSERT_EQ(replace.status, 0) << replace.err;
        EXPECT_EQ(Held(state), seeded);
    }
}

TEST(RecorderCli, FailuresExitNonZeroWithAMessage) {
    TempDir dir;
    const fs::path state = dir / "state.txt";
    WriteState(state, RecorderFamily::Frame);
    SimProcess sim("frame", "RD-XS40", state, {"--user", "TOSHIBA", "--password", "pw"});
    ASSERT_GT(sim.Port(), 0);
    const std::vector<std::string> held = Held(state);
    dir.WriteSjis("bad.rdr", {"2", "Title=x"});
    auto run = [&](const std::string& model, const std::string& password,
                   std::vector<std::string> extra) {
        std::vector<std::string> args{"recorder", "--model", model,        "--host", sim.Url(),
                                      "--user",   "TOSHIBA", "--password", password};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(dir, args);
    };

    ProcessOutcome ok = run("RD-XS40", "pw", {"list"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    const fs::path file = dir / "saved.rdr";
    const struct {
        const char* what;
        ProcessOutcome outcome;
        const char* message;
    } cases[] = {
        {"wrong password", run("RD-XS40", "nope", {"backup", file.string()}), "failed"},
        {"unknown model", run("RD-NONE", "pw", {"list"}), "unknown model 'RD-NONE'"},
        {"bad file", run("RD-XS40", "pw", {"restore", (dir / "bad.rdr").string(), "--add"}),
         "is not a reservation file"},
        {"missing file", run("RD-XS40", "pw", {"restore", (dir / "none.rdr").string(), "--add"}),
         "no reservation file"},
        {"no mode", run("RD-XS40", "pw", {"restore", (dir / "bad.rdr").string()}),
         "--replace or --add"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.outcome.status, 0);
        EXPECT_NE(c.outcome.err.find(c.message), std::string::npos) << c.outcome.err;
        EXPECT_TRUE(c.outcome.out.empty()) << c.outcome.out;
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Held(state), held);

    sim.Stop();  // the recorder is down
    for (const std::vector<std::string>& action :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"backup", file.string()}}) {
        ProcessOutcome down = run("RD-XS40", "pw", action);
        EXPECT_EQ(down.status, 1);
        EXPECT_NE(down.err.find("failed"), std::string::npos) << down.err;
        EXPECT_NE(down.err.find(sim.Url()), std::string::npos) << down.err;
    }
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
