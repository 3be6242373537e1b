// The emulated recorder itself: its state file, its recorder-side context, and the
// tavimora-sim mode that serves it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "client_support.h"
#include "process.h"
#include "sim/recorder_sim.h"

using namespace rdtest;

namespace {

// Builds a request the way the simulator's handle() receives it, so tests can drive the simulator
// directly without a socket; query and body default to empty.
HttpRequest request(std::string method, std::string path, std::string query = "",
                    std::string body = "") {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.query = std::move(query);
    r.body = std::move(body);
    r.version = "HTTP/1.0";
    return r;
}

// Pairs the Script family with one shipped model and every other family with another, so the pages
// the simulator serves match the model the client will expect.
RecorderSimConfig config(RecorderFamily family, const std::filesystem::path& stateFile = {}) {
    RecorderSimConfig config;
    config.family = family;
    config.model = shippedModel(family == RecorderFamily::Script ? "RD-XD91" : "RD-XS40");
    config.stateFile = stateFile;
    return config;
}

TEST(RecorderSimState, FileRoundTrip) {
    RecorderState state = defaultRecorderState();
    state.pageNo = 4321;
    RecorderReservation r;
    r.recorderNumber = 7;
    // A tab, a percent sign and CR LF inside values, plus a repeated field name, must all come
    // back unchanged and in order after formatting and parsing.
    r.fields = {{"title_name", "a\tb%c"},
                {"detail", "line1\r\nline2"},
                {"edge_left", "0"},
                {"edge_left", "0"}};
    state.reservations.push_back(r);
    // A folder name holding '=' and an empty second member check that the format does not split on
    // the first '='.
    state.folders.push_back({"x=y", ""});
    // The parsed state is expected to equal the original except for nextRecorderNumber, which
    // parsing derives from the highest recorder number: 7 + 1 = 8.
    const RecorderState back = parseRecorderState(formatRecorderState(state));
    EXPECT_EQ(back, [&] {
        RecorderState expected = state;
        expected.nextRecorderNumber = 8;  // numbers stay unique
        return expected;
    }());
}

TEST(RecorderSimState, HandWrittenFile) {
    // Only channels, genres and reservations the file names are checked; reservation numbers 3 and
    // 9 give nextRecorderNumber 9 + 1 = 10, and "%25" in a value decodes to "%".
    const RecorderState state = parseRecorderState(
        "TavimoraRecorderState=1\r\n"
        "Channel=5\tBS 5\r\n"
        "Reservation=3\r\nField=title_name\tNews\r\nField=channel\t5\r\n"
        "Reservation=9\r\nField=title_name\t100%25\r\n");
    ASSERT_EQ(state.channels.size(), 1u);  // the file's channels replace the defaults
    EXPECT_EQ(state.channels[0].text, "BS 5");
    // Sections the file leaves out keep their default contents.
    EXPECT_EQ(state.genres, defaultRecorderState().genres);
    ASSERT_EQ(state.reservations.size(), 2u);
    EXPECT_EQ(state.reservations[0].field("channel"), "5");
    EXPECT_EQ(state.reservations[1].field("title_name"), "100%");
    EXPECT_EQ(state.nextRecorderNumber, 10);
    // Without the leading state header line the text is refused with an exception, not read as an
    // empty state.
    EXPECT_THROW(parseRecorderState("Channel=1\tNHK\r\n"), std::runtime_error);
}

TEST(RecorderSimState, FormBodiesAreDecodedLikeABrowserForm) {
    // '+' becomes a space, %XX escapes decode, a broken escape like "%zz" stays literal, a name
    // without '=' gets an empty value, and the empty piece between "&&" yields no pair.
    EXPECT_EQ(decodeFormBody("a=1&b=x%26y%3Dz&c=1+2&d&&e=%zz&f=%2B%25"),
              (std::vector<std::pair<SjisString, SjisString>>{
                  {"a", "1"}, {"b", "x&y=z"}, {"c", "1 2"}, {"d", ""}, {"e", "%zz"}, {"f", "+%"}}));
}

// The detail-open request selects; the next entry post or delete acts on the selection.
TEST(RecorderSimState, SelectionDecidesWhatAPostActsOn) {
    // Both reservations are given recorder numbers 1 and 2 explicitly, so the new slot's number
    // below can be checked as the next one.
    RecorderSim sim(config(RecorderFamily::Frame));
    RecorderState state = sim.state();
    state.reservations.push_back(
        seedReservation(RecorderFamily::Frame, state, {.title = "A", .channel = "1"}));
    state.reservations.push_back(
        seedReservation(RecorderFamily::Frame, state, {.title = "B", .channel = "1"}));
    state.reservations[0].recorderNumber = 1;
    state.reservations[1].recorderNumber = 2;
    sim.setState(state);
    // Every page path carries the current page number; a request under another number is refused
    // further down.
    const std::string p = "/program/" + std::to_string(sim.pageNo());

    // Nothing selected: a post and a delete change nothing.
    sim.handle(request("POST", p + "/entry.htm", "", "title_name=X"));
    sim.handle(request("GET", p + "/delete.htm"));
    EXPECT_EQ(sim.reservations().size(), 2u);

    // The query and body both carry the list index; index 1 selects "B", so the entry post that
    // follows overwrites B's fields and keeps its number 2.
    EXPECT_EQ(sim.handle(request("POST", p + "/b_proginfo.htm", "1", "1")).status, 200);
    sim.handle(request("POST", p + "/entry.htm", "", "title_name=C&channel=3"));
    auto list = sim.reservations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].recorderNumber, 2);
    EXPECT_EQ(list[1].fields, (std::vector<std::pair<SjisString, SjisString>>{{"title_name", "C"},
                                                                              {"channel", "3"}}));
    // The selection was used up.
    sim.handle(request("POST", p + "/entry.htm", "", "title_name=D"));
    EXPECT_EQ(sim.reservations()[1].field("title_name"), "C");

    // The index one past the last selects the empty slot.
    sim.handle(request("POST", p + "/b_proginfo.htm", "2", "2"));
    // Index 2 equals the list size, so this post appends a reservation numbered 2 + 1 = 3 rather
    // than changing one.
    sim.handle(request("POST", p + "/entry.htm", "", "title_name=E"));
    list = sim.reservations();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].recorderNumber, 3);

    sim.handle(request("POST", p + "/b_proginfo.htm", "0", "0"));
    // Index 0 selects "A", so the delete leaves [C, E] and C moves to the front.
    sim.handle(request("GET", p + "/delete.htm"));
    list = sim.reservations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].field("title_name"), "C");

    // Beyond the slot, or under another page number: refused without "</html>".
    for (const HttpRequest& r :
         {request("POST", p + "/b_proginfo.htm", "5", "5"),
          request("GET", "/program/1/program.htm"), request("GET", "/nothing.htm")}) {
        // Each refusal is a 404 whose body is not a complete HTML page.
        const HttpResponse answer = sim.handle(r);
        EXPECT_EQ(answer.status, 404) << r.path;
        EXPECT_EQ(answer.body.find("</html>"), std::string::npos);
    }
}

TEST(RecorderSimState, ScriptSelectionByTheRecordersNumber) {
    RecorderSim sim(config(RecorderFamily::Script));
    RecorderState state = sim.state();
    RecorderReservation r = seedReservation(RecorderFamily::Script, state, {.title = "A"});
    r.recorderNumber = 42;
    state.reservations.push_back(r);
    sim.setState(state);
    const std::string p = std::to_string(sim.pageNo());
    // The script pages select by the recorder's own number, not by list position: 41 matches
    // nothing and is refused, while 42 finds the single reservation.
    EXPECT_EQ(
        sim.handle(request("POST", "/reserve/" + p + "/b_rsvinfo.htm", "41&1", "41&1")).status,
        404);
    EXPECT_EQ(sim.handle(request("POST", "/reserve/" + p + "/rsvinfo.htm", "42&1", "42&1")).status,
              200);
    // The entry post following a selection by number changes that reservation in place, so it
    // keeps number 42.
    sim.handle(request("POST", "/program/" + p + "/entry.htm", "", "title_name=B"));
    EXPECT_EQ(sim.reservations().at(0).recorderNumber, 42);
    EXPECT_EQ(sim.reservations().at(0).field("title_name"), "B");
    // This selection answers 200 and the next entry post appends a new reservation, numbered 42 +
    // 1 = 43.
    EXPECT_EQ(sim.handle(request("POST", "/reserve/" + p + "/rsvinfo.htm", "0&2", "0&2")).status,
              200);
    sim.handle(request("POST", "/program/" + p + "/entry.htm", "", "title_name=C"));
    ASSERT_EQ(sim.reservations().size(), 2u);
    EXPECT_EQ(sim.reservations()[1].recorderNumber, 43);
}

TEST(RecorderSimState, EveryStartHasANewPageNumber) {
    TempDir dir;
    const auto file = dir / "recorder.txt";
    int first = 0;
    {
        RecorderSim sim(config(RecorderFamily::Frame, file));
        first = sim.pageNo();
        // down() followed by up() must hand out a page number other than the one in use before.
        sim.down();
        EXPECT_FALSE(sim.isUp());
        sim.up();
        EXPECT_NE(sim.pageNo(), first);
        first = sim.pageNo();
    }
    // Another process start with the same state file.
    RecorderSim again(config(RecorderFamily::Frame, file));
    EXPECT_NE(again.pageNo(), first);
    // The state file is rewritten with each new page number.
    EXPECT_EQ(loadRecorderStateFile(file).pageNo, again.pageNo());
}

// Seeded through the state file, changed by the client, inspected through the file.
TEST(RecorderSimState, StateFileFollowsEveryChange) {
    TempDir dir;
    const auto file = dir / "recorder.txt";
    RecorderState seeded = defaultRecorderState();
    seeded.reservations.push_back(seedReservation(
        RecorderFamily::Frame, seeded, {.title = J("朝ドラ"), .channel = "1", .date = "9"}));
    seeded.reservations.back().recorderNumber = 1;
    // The file is written before the simulator is constructed, so the simulator starts from this
    // seeded state.
    writeFileAtomic(file, formatRecorderState(seeded));

    HeadlessLoop loop;
    RecordingMessageBox messages;
    RecorderModels models;
    Recorder recorder(models);
    RecorderSim sim(config(RecorderFamily::Frame, file));
    recorder.host = sim.host();
    recorder.port = sim.port();
    RecorderClient client(loop, messages);
    client.recorder = &recorder;
    client.model = sim.model();
    client.readList();
    // The client works asynchronously; the loop is pumped until the read finishes, giving up after
    // 30 seconds.
    ASSERT_TRUE(loop.runUntil([&] { return !client.running(); }, std::chrono::seconds(30)));
    ASSERT_EQ(client.items.count(), 1);
    EXPECT_EQ(u(client.items[0].title), "朝ドラ");
    EXPECT_EQ(client.items[0].dateTimeStart.mode, 10);

    client.deleteReservation(0);
    ASSERT_TRUE(loop.runUntil([&] { return !client.running(); }, std::chrono::seconds(30)));
    // The state file is read back straight after the delete, so the simulator must have saved it
    // as part of handling the request.
    EXPECT_TRUE(loadRecorderStateFile(file).reservations.empty());
}

// tavimora-sim recorder as a process: it prints where it listens and serves until SIGTERM.
TEST(RecorderSimState, SimModeServesUntilStopped) {
    TempDir dir;
    const std::string state = (dir / "state.txt").string();
    ChildProcess sim;
    // Port 0 lets the simulator listen on any free port; the line it prints names the address it
    // took.
    const std::string line = sim.startAndReadLine(
        builtProgram("tavimora-sim"), {"recorder", "--family", "script", "--port", "0", "--model",
                                       "RD-XD91", "--state", state, "--demo"});
    ASSERT_GT(sim.pid(), 0);
    const bool printed = !line.empty();

    int port = 0;
    if (printed) {
        const size_t colon = line.rfind(':');
        // The port is the number after the last ':' of the printed line.
        port = std::atoi(line.c_str() + colon + 1);
    }
    bool read = false;
    // With no port parsed, the client part is skipped and `read` stays false, so the test fails
    // through the expectations below rather than stopping early.
    if (port > 0) {
        HeadlessLoop loop;
        RecordingMessageBox messages;
        RecorderModels models;
        Recorder recorder(models);
        recorder.host = "http://127.0.0.1";
        recorder.port = port;
        RecorderClient client(loop, messages);
        client.recorder = &recorder;
        client.model = shippedModel("RD-XD91");
        client.readList();
        read = loop.runUntil([&] { return !client.running(); }, std::chrono::seconds(30)) &&
               client.items.count() == 3;
    }
    // The child is terminated before any expectation is checked, so it is stopped whichever of
    // them fails.
    const int status = sim.terminate();
    EXPECT_TRUE(printed) << "no line from tavimora-sim";
    EXPECT_TRUE(read) << line;
    // The simulator must exit normally with status 0 on SIGTERM, and its state file must still
    // hold the three reservations that --demo provided.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(loadRecorderStateFile(state).reservations.size(), 3u);
}

}  // namespace
