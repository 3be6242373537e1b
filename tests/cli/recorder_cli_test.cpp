// tavimora-cli recorder, run as a process against tavimora-sim recorder processes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "fakes.h"
#include "process.h"
#include "records/reservation.h"
#include "sim/recorder_sim.h"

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
        const std::string line = process_.startAndReadLine(builtProgram("tavimora-sim"), args);
        const size_t at = line.find("127.0.0.1:");
        if (at != std::string::npos) port_ = std::stoi(line.substr(at + 10));
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void stop() { process_.terminate(); }

private:
    ChildProcess process_;
    int port_ = 0;
};

RecorderSeed seed(const char* title, const char* date, int hour, const char* channel, int list,
                  bool exec) {
    return RecorderSeed{.title = J(title),
                        .channel = channel,
                        .medium = 0,
                        .listPosition = list,
                        .date = J(date),
                        .startHour = hour,
                        .startMinute = 15,
                        .endHour = hour + 1,
                        .endMinute = 0,
                        .exec = exec,
                        .detail = J("説明")};
}

void writeState(const fs::path& path, RecorderFamily family) {
    RecorderState state = defaultRecorderState();
    for (const RecorderSeed& seed : {seed("朝ドラ", "2026/12/12(土)", 8, "1", 0, true),
                                     seed("ニュース", "11", 19, "3", 1, false)})
        addSeededReservation(family, state, seed);
    writeFileAtomic(path, formatRecorderState(state));
}

// Title, repeat or date, times and active flag of each reservation the emulator holds.
std::vector<std::string> heldTitles(const fs::path& state) {
    std::vector<std::string> out;
    for (const RecorderReservation& r : loadRecorderStateFile(state).reservations)
        out.push_back(sjisToUtf8(r.field("title_name")) + "|" + sjisToUtf8(r.field("date")) + "|" +
                      r.field("start_hour") + ":" + r.field("start_minute") + "-" +
                      r.field("end_hour") + ":" + r.field("end_minute") + "|" + r.field("bExec") +
                      "|" + sjisToUtf8(r.field("detail")));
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
        writeState(state, f.kind);
        const std::vector<std::string> seeded = heldTitles(state);
        ASSERT_EQ(seeded.size(), 2u);
        SimProcess sim(f.family, f.model, state);
        ASSERT_GT(sim.port(), 0);
        const std::vector<std::string> base{"recorder",
                                            "--model",
                                            f.model,
                                            "--host",
                                            "http://127.0.0.1",
                                            "--port",
                                            std::to_string(sim.port()),
                                            "--data-dir",
                                            dir.path().string()};
        auto run = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = base;
            args.insert(args.end(), extra.begin(), extra.end());
            return runCli(dir, args);
        };

        ProcessOutcome list = run({"list"});
        ASSERT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out,
                  "ON\tR1\t2026/12/12\t08:15-09:00\tNHK総合\t朝ドラ\n"
                  "OFF\tR1\t毎日\t19:15-20:00\tNHK教育\tニュース\n");

        const fs::path file = dir / "backup.rdr";
        ProcessOutcome backup = run({"backup", file.string()});
        ASSERT_EQ(backup.status, 0) << backup.err;
        ReservationList saved;
        ASSERT_TRUE(saved.loadFromFile(file));
        ASSERT_EQ(saved.count(), 2);
        EXPECT_EQ(saved[0].comment, J("説明"));

        ProcessOutcome add = run({"restore", file.string(), "--add"});
        ASSERT_EQ(add.status, 0) << add.err;
        std::vector<std::string> twice = seeded;
        twice.insert(twice.end(), seeded.begin(), seeded.end());
        EXPECT_EQ(heldTitles(state), twice);

        ProcessOutcome replace = run({"restore", file.string(), "--replace"});
        ASSERT_EQ(replace.status, 0) << replace.err;
        EXPECT_EQ(heldTitles(state), seeded);
    }
}

TEST(RecorderCli, FailuresExitNonZeroWithAMessage) {
    TempDir dir;
    const fs::path state = dir / "state.txt";
    writeState(state, RecorderFamily::Frame);
    SimProcess sim("frame", "RD-XS40", state, {"--user", "TOSHIBA", "--password", "pw"});
    ASSERT_GT(sim.port(), 0);
    const std::vector<std::string> held = heldTitles(state);
    dir.writeSjis("bad.rdr", {"2", "Title=x"});
    auto run = [&](const std::string& model, const std::string& password,
                   std::vector<std::string> extra) {
        std::vector<std::string> args{"recorder", "--model", model,        "--host", sim.url(),
                                      "--user",   "TOSHIBA", "--password", password};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(dir, args);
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
    EXPECT_EQ(heldTitles(state), held);

    sim.stop();  // the recorder is down
    for (const std::vector<std::string>& action :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"backup", file.string()}}) {
        ProcessOutcome down = run("RD-XS40", "pw", action);
        EXPECT_EQ(down.status, 1);
        EXPECT_NE(down.err.find("failed"), std::string::npos) << down.err;
        EXPECT_NE(down.err.find(sim.url()), std::string::npos) << down.err;
    }
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
