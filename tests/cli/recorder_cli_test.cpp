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
    // Port 0 lets the emulator choose its own port; the first line it prints is read to learn
    // which one. Extra options go after the fixed ones.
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
    // Ends the child now rather than at destruction, so later requests find no recorder on the
    // port.
    void stop() { process_.terminate(); }

private:
    ChildProcess process_;
    // 0 until the start line has been parsed; it is never set if the emulator printed no address.
    int port_ = 0;
};

// Every seed starts at minute 15 of the given hour and ends on the next full hour, so hour 8 gives
// the 08:15-09:00 seen in the list output. The detail is always 説明, which the backup test checks
// in the saved comment.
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

// Seeds two reservations: an active one-time reservation on a date, and an inactive one whose date
// field "11" the list shows as a daily repeat. The atomic write means the emulator never reads a
// half-written state.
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
    // The state file is read again on each call, so the result shows what the emulator wrote back
    // after the last request. Fields are joined with "|", so comparing whole vectors checks both
    // the order and every field.
    for (const RecorderReservation& r : loadRecorderStateFile(state).reservations)
        out.push_back(sjisToUtf8(r.field("title_name")) + "|" + sjisToUtf8(r.field("date")) + "|" +
                      r.field("start_hour") + ":" + r.field("start_minute") + "-" +
                      r.field("end_hour") + ":" + r.field("end_minute") + "|" + r.field("bExec") +
                      "|" + sjisToUtf8(r.field("detail")));
    return out;
}

// Each recorder family, paired with a model the emulator serves and the kind used to seed its
// state; most tests run once for each entry.
const struct {
    const char* family;
    const char* model;
    RecorderFamily kind;
} kFamilies[] = {{"frame", "RD-XS40", RecorderFamily::Frame},
                 {"script", "RD-XD91", RecorderFamily::Script}};

// Runs list, backup, restore --add and restore --replace in that order against one emulator,
// because each step relies on the state the step before it left.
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
        // Copies the base arguments on each call, so the extra arguments of one run never leak
        // into the next one.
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

        // --add appends the two backed-up reservations after the two held ones, so the state holds
        // the seeded list twice, in order. The --replace that follows must bring it back to
        // exactly the seeded list.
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
    // This emulator requires a user and password, so the "nope" password below fails at the
    // recorder.
    SimProcess sim("frame", "RD-XS40", state, {"--user", "TOSHIBA", "--password", "pw"});
    ASSERT_GT(sim.port(), 0);
    const std::vector<std::string> held = heldTitles(state);
    // bad.rdr has a count and a line the restore rejects. notes.txt is an existing file that is
    // not a reservation file, which backup must refuse to overwrite.
    dir.writeSjis("bad.rdr", {"2", "Title=x"});
    dir.writeSjis("notes.txt", {"[Root]", "ModePro=0"});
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
    // Every run happens while the array is being built, in order and all while the emulator is up;
    // only after that are the outcomes checked.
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
        {"saving over another file", run("RD-XS40", "pw", {"backup", (dir / "notes.txt").string()}),
         "was not overwritten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.outcome.status, 0);
        EXPECT_NE(c.outcome.err.find(c.message), std::string::npos) << c.outcome.err;
        EXPECT_TRUE(c.outcome.out.empty()) << c.outcome.out;
    }
    // The backup with the wrong password failed, so saved.rdr was never created. Neither notes.txt
    // nor the recorder's state was changed by any failing case.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFileBytes(dir / "notes.txt"), "[Root]\r\nModePro=0\r\n");
    EXPECT_EQ(heldTitles(state), held);

    sim.stop();  // the recorder is down
    for (const std::vector<std::string>& action :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"backup", file.string()}}) {
        // With the emulator stopped, both a read and a backup must exit with status 1 and name the
        // URL and the model in their message.
        ProcessOutcome down = run("RD-XS40", "pw", action);
        EXPECT_EQ(down.status, 1);
        EXPECT_NE(down.err.find("failed"), std::string::npos) << down.err;
        EXPECT_NE(down.err.find(sim.url()), std::string::npos) << down.err;
        EXPECT_NE(down.err.find("RD-XS40"), std::string::npos) << down.err;
    }
    // A backup that never reached the recorder must not leave a file behind.
    EXPECT_FALSE(fs::exists(file));
}

// The base arguments for the emulator `sim` of model `model`.
std::vector<std::string> recorderArgs(const char* model, const SimProcess& sim, const TempDir& dir,
                                      std::vector<std::string> extra) {
    std::vector<std::string> args{"recorder",   "--model",          model, "--host", sim.url(),
                                  "--data-dir", dir.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// A damaged or cut file is refused whole with its line, before any request.
TEST(RecorderCli, RestoreRefusesADamagedFileWhole) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.family);
        TempDir dir;
        const fs::path state = dir / "state.txt";
        writeState(state, f.kind);
        SimProcess sim(f.family, f.model, state);
        ASSERT_GT(sim.port(), 0);
        const fs::path file = dir / "backup.rdr";
        // A real backup of the seeded state is the base that the damaged files are made from.
        ProcessOutcome backup =
            runCli(dir, recorderArgs(f.model, sim, dir, {"backup", file.string()}));
        ASSERT_EQ(backup.status, 0) << backup.err;
        const std::string bytes = readFileBytes(file);
        const std::string stateBefore = readFileBytes(state);
        const struct {
            const char* name;
            std::string bytes;
            const char* message;
        } cases[] = {
            {"cut", bytes.substr(0, bytes.size() - 30), "line 3: the last line has no line end"},
            {"no channel",
             "1\r\nTitle=x,DateTimeStart=Mode=2&cHou=1&cMin=0,DateTimeStop=Mode=2&cHou=2&cMin=0,"
             "RecRate=4\r\n" +
                 bytes.substr(bytes.find("\r\n") + 2),
             "line 2: no channel"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            writeFileAtomic(dir / "bad.rdr", c.bytes);
            // Both modes must refuse before sending any request, so the state file stays byte for
            // byte as it was, even with --replace.
            for (const char* mode : {"--replace", "--add"}) {
                ProcessOutcome restore = runCli(
                    dir,
                    recorderArgs(f.model, sim, dir, {"restore", (dir / "bad.rdr").string(), mode}));
                EXPECT_EQ(restore.status, 1);
                EXPECT_NE(restore.err.find(c.message), std::string::npos) << restore.err;
                EXPECT_TRUE(restore.out.empty()) << restore.out;
                EXPECT_EQ(readFileBytes(state), stateBefore);
            }
        }
    }
}

// A full recorder: what it did not keep is named on stderr, with exit status 1.
TEST(RecorderCli, RestoreNamesWhatTheRecorderDidNotKeep) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.family);
        TempDir dir;
        const fs::path state = dir / "state.txt";
        writeState(state, f.kind);
        // With room for 3 reservations and 2 already held, adding the 2 backed-up ones fits only
        // the first, 朝ドラ, so ニュース is named as not entered.
        SimProcess sim(f.family, f.model, state, {"--capacity", "3"});
        ASSERT_GT(sim.port(), 0);
        const fs::path file = dir / "backup.rdr";
        ProcessOutcome backup =
            runCli(dir, recorderArgs(f.model, sim, dir, {"backup", file.string()}));
        ASSERT_EQ(backup.status, 0) << backup.err;

        ProcessOutcome add =
            runCli(dir, recorderArgs(f.model, sim, dir, {"restore", file.string(), "--add"}));
        EXPECT_EQ(add.status, 1);
        EXPECT_TRUE(add.out.empty()) << add.out;
        EXPECT_NE(add.err.find(f.model), std::string::npos) << add.err;
        EXPECT_NE(add.err.find("1 of 2 reservations were entered\nnot entered:\nニュース\n"),
                  std::string::npos)
            << add.err;
        EXPECT_EQ(add.err.find("朝ドラ"), std::string::npos) << add.err;
        EXPECT_EQ(heldTitles(state).size(), 3u);

        // Two fit once the recorder was emptied.
        ProcessOutcome replace =
            runCli(dir, recorderArgs(f.model, sim, dir, {"restore", file.string(), "--replace"}));
        EXPECT_EQ(replace.status, 0) << replace.err;
        EXPECT_EQ(heldTitles(state).size(), 2u);
    }
}

TEST(RecorderCli, OptionAndOutputErrors) {
    TempDir dir;
    const fs::path state = dir / "state.txt";
    writeState(state, RecorderFamily::Frame);
    SimProcess sim("frame", "RD-XS40", state);
    ASSERT_GT(sim.port(), 0);

    // The recorder answers; the file cannot be written.
    ProcessOutcome unwritable =
        runCli(dir, recorderArgs("RD-XS40", sim, dir, {"backup", (dir / "no" / "x.rdr").string()}));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
    EXPECT_EQ(unwritable.err.find("recorder down"), std::string::npos) << unwritable.err;

    std::vector<std::string> missingFolder = recorderArgs("RD-XS40", sim, dir, {"list"});
    // Index 6 is the --data-dir value in recorderArgs: recorder, --model, model, --host, URL,
    // --data-dir, path.
    missingFolder[6] = (dir / "nowhere").string();
    ProcessOutcome noFolder = runCli(dir, missingFolder);
    // Status 2 marks a bad option or folder, as in the bad-start and no-title delete cases, while
    // status 1 marks a failure at run time.
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_NE(noFolder.err.find("is not a folder"), std::string::npos) << noFolder.err;
    EXPECT_TRUE(noFolder.out.empty());
}

// "--help" anywhere: the usage on stdout and exit status 0, for every verb of both programs.
TEST(Help, EveryProgramAndVerb) {
    TempDir dir;
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* usage;
    } cases[] = {
        {"tavimora-cli", {"--help"}, "usage: tavimora-cli VERB"},
        {"tavimora-cli", {"recorder", "--help"}, "usage: tavimora-cli recorder --model"},
        {"tavimora-cli",
         {"recorder", "--model", "RD-XS40", "list", "-h"},
         "usage: tavimora-cli recorder"},
        {"tavimora-cli", {"fetch", "--help"}, "usage: tavimora-cli fetch URL"},
        {"tavimora-cli", {"guide", "--help"}, "usage: tavimora-cli guide SUBVERB"},
        {"tavimora-cli", {"guide", "show", "--help"}, "usage: tavimora-cli guide show"},
        {"tavimora-cli", {"guide", "fetch", "--help"}, "usage: tavimora-cli guide fetch"},
        {"tavimora-cli", {"guide", "areas", "--help"}, "usage: tavimora-cli guide areas"},
        {"tavimora-cli", {"guide", "channels", "--help"}, "usage: tavimora-cli guide channels"},
        {"tavimora-sim", {"--help"}, "usage: tavimora-sim MODE"},
        {"tavimora-sim", {"recorder", "--help"}, "usage: tavimora-sim recorder --family"},
        {"tavimora-sim", {"guide", "--help"}, "usage: tavimora-sim guide --port"},
        {"tavimora-sim", {"demo-config", "--help"}, "usage: tavimora-sim demo-config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.back() + " " + c.args.front());
        ProcessOutcome outcome = runProgram(builtProgram(c.program), c.args, dir.path());
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // rfind from position 0 finds the usage only at the very start, so this checks that stdout
        // begins with it.
        EXPECT_EQ(outcome.out.rfind(c.usage, 0), 0u) << outcome.out;
    }
}

// delete acts on exactly one reservation: the one the options name.
TEST(RecorderCli, DeleteRemovesTheOneMatchingReservation) {
    // The seeds below are index 0 朝ドラ, index 1 the daily ニュース at 19:15, and index 2 a one-time
    // ニュース on 2026/12/13 at 07:15. A date of 2026/12/14 matches only the daily one, while
    // 2026/12/13 matches both and is refused as ambiguous.
    const struct {
        const char* name;
        std::vector<std::string> options;
        int status;
        int deleted;  // index among the seeded reservations, -1: none
        const char* message;
    } cases[] = {
        {"unique title", {"--title", "朝ドラ"}, 0, 0, "deleted ON\tR1\t2026/12/12\t08:15-09:00"},
        {"two match", {"--title", "ニュース"}, 1, -1, "2 reservations"},
        {"by start", {"--title", "ニュース", "--start", "07:15"}, 0, 2, "deleted"},
        {"by date of a daily one",
         {"--title", "ニュース", "--date", "2026/12/14"},
         0,
         1,
         "deleted"},
        {"by date of the one-time",
         {"--title", "ニュース", "--date", "2026/12/13"},
         1,
         -1,
         "2 reservations"},
        {"no match", {"--title", "ニュース", "--start", "07:16"}, 1, -1, "no reservation"},
        {"bad start", {"--title", "ニュース", "--start", "7:15"}, 2, -1, "--start needs HH:MM"},
        {"no title", {"--start", "07:15"}, 2, -1, "needs --title"},
    };
    for (const auto& f : kFamilies) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.family) + " " + c.name);
            TempDir dir;
            const fs::path state = dir / "state.txt";
            RecorderState seeded = defaultRecorderState();
            for (const RecorderSeed& s : {seed("朝ドラ", "2026/12/12(土)", 8, "1", 0, true),
                                          seed("ニュース", "11", 19, "3", 1, false),
                                          seed("ニュース", "2026/12/13(日)", 7, "3", 1, true)})
                addSeededReservation(f.kind, seeded, s);
            writeFileAtomic(state, formatRecorderState(seeded));
            const std::vector<std::string> before = heldTitles(state);
            SimProcess sim(f.family, f.model, state);
            ASSERT_GT(sim.port(), 0);
            std::vector<std::string> extra{"delete"};
            extra.insert(extra.end(), c.options.begin(), c.options.end());
            ProcessOutcome outcome = runCli(dir, recorderArgs(f.model, sim, dir, extra));

            EXPECT_EQ(outcome.status, c.status) << outcome.err;
            EXPECT_NE((outcome.out + outcome.err).find(c.message), std::string::npos)
                << outcome.out << outcome.err;
            std::vector<std::string> expected = before;
            // deleted is an index into the seeded list, so the expected state is the list before
            // the delete minus that one entry.
            if (c.deleted >= 0) expected.erase(expected.begin() + c.deleted);
            EXPECT_EQ(heldTitles(state), expected);
            // In the ambiguous cases each candidate is printed on an indented line after the
            // message.
            if (c.status == 1 && c.deleted < 0 && std::string(c.message) == "2 reservations") {
                // The candidates are listed.
                EXPECT_NE(outcome.err.find("\tニュース\n  "), std::string::npos) << outcome.err;
            }
        }
    }
}

// The recorder's own numbers of the reservations the emulator holds, in list order.
std::vector<int> heldNumbers(const fs::path& state) {
    std::vector<int> out;
    for (const RecorderReservation& r : loadRecorderStateFile(state).reservations)
        out.push_back(r.recorderNumber);
    return out;
}

// Between the list delete chose from and the delete itself, another device changes the
// recorder's list: the delete acts on the reservation it chose, or on none.
TEST(RecorderCli, DeleteFollowsAListChangedMeanwhile) {
    enum Change { Vanished, EarlierGone, Twin, BackAfterDelete };
    const struct {
        const char* name;
        Change change;
        // Frame 2 swaps the state in before the delete reads the list again; frame 3 swaps it in
        // just before the read-back after the delete.
        int changeAtFrame;  // 2: before the delete's own list read; 3: before the read-back
        int status;
        std::vector<int> frameHeld;   // recorder numbers afterwards
        std::vector<int> scriptHeld;  // the same for the script pages, which number them
        const char* message;
    } cases[] = {
        {"vanished", Vanished, 2, 1, {1, 3}, {1, 3}, "is no longer listed by"},
        {"an earlier one gone", EarlierGone, 2, 0, {3}, {3}, "deleted OFF\tR1\t毎日\t19:15-20:00"},
        {"a twin appeared", Twin, 2, 1, {1, 2, 3, 4}, {1, 3, 4}, "listed more than once by"},
        {"back after the delete",
         BackAfterDelete,
         3,
         1,
         {1, 2, 3},
         {1, 2, 3},
         "still holds the reservation after deleting it"},
    };
    for (const auto& f : kFamilies) {
        for (const auto& c : cases) {
            const bool script = f.kind == RecorderFamily::Script;
            SCOPED_TRACE(std::string(f.family) + " " + c.name);
            TempDir dir;
            RecorderState seeded = defaultRecorderState();
            for (const RecorderSeed& s : {seed("朝ドラ", "2026/12/12(土)", 8, "1", 0, true),
                                          seed("ニュース", "11", 19, "3", 1, false),
                                          seed("天気", "2026/12/13(日)", 7, "3", 1, true)})
                addSeededReservation(f.kind, seeded, s);
            ASSERT_EQ(seeded.reservations.size(), 3u);
            RecorderState changed = seeded;
            auto& list = changed.reservations;
            // Builds the state the emulator switches to at the chosen frame, while the delete
            // still acts on the list it read first.
            switch (c.change) {
                case Vanished:
                    // Removes the chosen ニュース (number 2), so nothing is deleted and numbers 1 and
                    // 3 remain.
                    list.erase(list.begin() + 1);
                    break;
                case EarlierGone:
                    // Removes 朝ドラ in front of ニュース; the delete still finds its reservation at the
                    // new position and deletes it, leaving only number 3.
                    list.erase(list.begin());
                    break;
                case Twin: {
                    // Adds a copy of ニュース numbered 4, so the chosen reservation now appears twice
                    // in the list.
                    RecorderReservation twin = list[1];
                    twin.recorderNumber = 4;
                    list.push_back(twin);
                    break;
                }
                // The changed state equals the seeded one, so at frame 3 the deleted reservation
                // comes back before the read-back, which then still finds it.
                case BackAfterDelete:
                    break;
            }
            const fs::path state = dir / "state.txt";
            const fs::path changeTo = dir / "changed.txt";
            writeFileAtomic(state, formatRecorderState(seeded));
            writeFileAtomic(changeTo, formatRecorderState(changed));
            SimProcess sim(f.family, f.model, state,
                           {"--change-state", changeTo.string(), "--change-at-frame",
                            std::to_string(c.changeAtFrame)});
            ASSERT_GT(sim.port(), 0);
            ProcessOutcome outcome =
                runCli(dir, recorderArgs(f.model, sim, dir, {"delete", "--title", "ニュース"}));

            // For the script pages the twin case succeeds: number 2 is deleted and the copy
            // numbered 4 stays, as scriptHeld {1, 3, 4} shows.
            const int status = c.change == Twin && script ? 0 : c.status;
            EXPECT_EQ(outcome.status, status) << outcome.err;
            EXPECT_EQ(heldNumbers(state), script ? c.scriptHeld : c.frameHeld);
            if (status == 0) {
                EXPECT_NE(outcome.out.find("deleted OFF\tR1\t毎日\t19:15-20:00"), std::string::npos)
                    << outcome.out;
                continue;
            }
            EXPECT_TRUE(outcome.out.empty()) << outcome.out;
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
            // The reservation is named, and the recorder.
            EXPECT_NE(outcome.err.find("19:15-20:00\tNHK教育\tニュース\n"), std::string::npos)
                << outcome.err;
            EXPECT_NE(outcome.err.find(sim.url()), std::string::npos) << outcome.err;
            if (c.change == Twin) {
                // Both candidates are listed.
                const std::string line = "  OFF\tR1\t毎日\t19:15-20:00\tNHK教育\tニュース\n";
                // The same candidate line has to appear twice, so the second search starts just
                // past the first match.
                const size_t first = outcome.err.find(line);
                ASSERT_NE(first, std::string::npos) << outcome.err;
                EXPECT_NE(outcome.err.find(line, first + line.size()), std::string::npos)
                    << outcome.err;
            }
        }
    }
}

}  // namespace
