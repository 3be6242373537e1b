// The emulated recorder itself: its state file, its recorder-side context, and the
// tavimora-sim mode that serves it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "client_support.h"
#include "process.h"
#include "sim/recorder_sim.h"
#include "base/files.h"

using namespace rdtest;

namespace {

HttpRequest Request(std::string method, std::string path, std::string query = "",
                    std::string body = "") {
    HttpRequest r;
    r.Method = std::move(method);
    r.Path = std::move(path);
    r.Query = std::move(query);
    r.Body = std::move(body);
    r.Version = "HTTP/1.0";
    return r;
}

RecorderSimConfig Config(RecorderFamily family, const std::filesystem::path& stateFile = {}) {
    RecorderSimConfig config;
    config.Family = family;
    config.Model = ShippedModel(family == RecorderFamily::Script ? "RD-XD91" : "RD-XS40");
    config.StateFile = stateFile;
    return config;
}

TEST(RecorderSimState, FileRoundTrip) {
    RecorderState state = DefaultRecorderState();
    state.PageNo = 4321;
    RecorderReservation r;
    r.RdNo = 7;
    r.Fields = {{"title_name", "a\tb%c"},
                {"detail", "line1\r\nline2"},
                {"edge_left", "0"},
                {"edge_left", "0"}};
    state.Reservations.push_back(r);
    state.Folders.push_back({"x=y", ""});
    const RecorderState back = ParseRecorderState(FormatRecorderState(state));
    EXPECT_EQ(back, [&] {
        RecorderState expected = state;
        expected.NextRdNo = 8;  // numbers stay unique
        return expected;
    }());
}

TEST(RecorderSimState, HandWrittenFile) {
    const RecorderState state = ParseRecorderState(
        "TavimoraRecorderState=1\r\n"
        "Channel=5\tBS 5\r\n"
        "Reservation=3\r\nField=title_name\tNews\r\nField=channel\t5\r\n"
        "Reservation=9\r\nField=title_name\t100%25\r\n");
    ASSERT_EQ(state.Channels.size(), 1u);  // the file's channels replace the defaults
    EXPECT_EQ(state.Channels[0].Text, "BS 5");
    EXPECT_EQ(state.Genres, DefaultRecorderState().Genres);
    ASSERT_EQ(state.Reservations.size(), 2u);
    EXPECT_EQ(state.Reservations[0].Field("channel"), "5");
    EXPECT_EQ(state.Reservations[1].Field("title_name"), "100%");
    EXPECT_EQ(state.NextRdNo, 10);
    EXPECT_THROW(ParseRecorderState("Channel=1\tNHK\r\n"), std::runtime_error);
}

TEST(RecorderSimState, FormBodiesAreDecodedLikeABrowserForm) {
    EXPECT_EQ(DecodeFormBody("a=1&b=x%26y%3Dz&c=1+2&d&&e=%zz&f=%2B%25"),
              (std::vector<std::pair<SjisString, SjisString>>{
                  {"a", "1"}, {"b", "x&y=z"}, {"c", "1 2"}, {"d", ""}, {"e", "%zz"}, {"f", "+%"}}));
}

// The detail-open request selects; the next entry post or delete acts on the selection.
TEST(RecorderSimState, SelectionDecidesWhatAPostActsOn) {
    RecorderSim sim(Config(RecorderFamily::Frame));
    RecorderState state = sim.State();
    state.Reservations.push_back(
        SeedReservation(RecorderFamily::Frame, state, {.Title = "A", .Channel = "1"}));
    state.Reservations.push_back(
        SeedReservation(RecorderFamily::Frame, state, {.Title = "B", .Channel = "1"}));
    state.Reservations[0].RdNo = 1;
    state.Reservations[1].RdNo = 2;
    sim.SetState(state);
    const std::string p = "/program/" + std::to_string(sim.PageNo());

    // Nothing selected: a post and a delete change nothing.
    sim.Handle(Request("POST", p + "/entry.htm", "", "title_name=X"));
    sim.Handle(Request("GET", p + "/delete.htm"));
    EXPECT_EQ(sim.Reservations().size(), 2u);

    EXPECT_EQ(sim.Handle(Request("POST", p + "/b_proginfo.htm", "1", "1")).Status, 200);
    sim.Handle(Request("POST", p + "/entry.htm", "", "title_name=C&channel=3"));
    auto list = sim.Reservations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].RdNo, 2);
    EXPECT_EQ(list[1].Fields, (std::vector<std::pair<SjisString, SjisString>>{{"title_name", "C"},
                                                                              {"channel", "3"}}));
    // The selection was used up.
    sim.Handle(Request("POST", p + "/entry.htm", "", "title_name=D"));
    EXPECT_EQ(sim.Reservations()[1].Field("title_name"), "C");

    // The index one past the last selects the empty slot.
    sim.Handle(Request("POST", p + "/b_proginfo.htm", "2", "2"));
    sim.Handle(Request("POST", p + "/entry.htm", "", "title_name=E"));
    list = sim.Reservations();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].RdNo, 3);

    sim.Handle(Request("POST", p + "/b_proginfo.htm", "0", "0"));
    sim.Handle(Request("GET", p + "/delete.htm"));
    list = sim.Reservations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Field("title_name"), "C");

    // Beyond the slot, or under another page number: refused without "</html>".
    for (const HttpRequest& r :
         {Request("POST", p + "/b_proginfo.htm", "5", "5"),
          Request("GET", "/program/1/program.htm"), Request("GET", "/nothing.htm")}) {
        const HttpResponse answer = sim.Handle(r);
        EXPECT_EQ(answer.Status, 404) << r.Path;
        EXPECT_EQ(answer.Body.find("</html>"), std::string::npos);
    }
}

TEST(RecorderSimState, ScriptSelectionByTheRecordersNumber) {
    RecorderSim sim(Config(RecorderFamily::Script));
    RecorderState state = sim.State();
    RecorderReservation r = SeedReservation(RecorderFamily::Script, state, {.Title = "A"});
    r.RdNo = 42;
    state.Reservations.push_back(r);
    sim.SetState(state);
    const std::string p = std::to_string(sim.PageNo());
    EXPECT_EQ(
        sim.Handle(Request("POST", "/reserve/" + p + "/b_rsvinfo.htm", "41&1", "41&1")).Status,
        404);
    EXPECT_EQ(sim.Handle(Request("POST", "/reserve/" + p + "/rsvinfo.htm", "42&1", "42&1")).Status,
              200);
    sim.Handle(Request("POST", "/program/" + p + "/entry.htm", "", "title_name=B"));
    EXPECT_EQ(sim.Reservations().at(0).RdNo, 42);
    EXPECT_EQ(sim.Reservations().at(0).Field("title_name"), "B");
    EXPECT_EQ(sim.Handle(Request("POST", "/reserve/" + p + "/rsvinfo.htm", "0&2", "0&2")).Status,
              200);
    sim.Handle(Request("POST", "/program/" + p + "/entry.htm", "", "title_name=C"));
    ASSERT_EQ(sim.Reservations().size(), 2u);
    EXPECT_EQ(sim.Reservations()[1].RdNo, 43);
}

TEST(RecorderSimState, EveryStartHasANewPageNumber) {
    TempDir dir;
    const auto file = dir / "recorder.txt";
    int first = 0;
    {
        RecorderSim sim(Config(RecorderFamily::Frame, file));
        first = sim.PageNo();
        sim.Down();
        EXPECT_FALSE(sim.IsUp());
        sim.Up();
        EXPECT_NE(sim.PageNo(), first);
        first = sim.PageNo();
    }
    // Another process start with the same state file.
    RecorderSim again(Config(RecorderFamily::Frame, file));
    EXPECT_NE(again.PageNo(), first);
    EXPECT_EQ(LoadRecorderStateFile(file).PageNo, again.PageNo());
}

// Seeded through the state file, changed by the client, inspected through the file.
TEST(RecorderSimState, StateFileFollowsEveryChange) {
    TempDir dir;
    const auto file = dir / "recorder.txt";
    RecorderState seeded = DefaultRecorderState();
    seeded.Reservations.push_back(SeedReservation(
        RecorderFamily::Frame, seeded, {.Title = J("朝ドラ"), .Channel = "1", .Date = "9"}));
    seeded.Reservations.back().RdNo = 1;
    WriteFileAtomic(file, FormatRecorderState(seeded));

    HeadlessLoop loop;
    RecordingMessageBox messages;
    TRdDefineItems models;
    TDataRdItem recorder(models);
    RecorderSim sim(Config(RecorderFamily::Frame, file));
    recorder.Host = sim.Host();
    recorder.Port = sim.Port();
    TGetRdRec client(loop, messages);
    client.Recorder = &recorder;
    client.Model = sim.Model();
    client.ReadList();
    ASSERT_TRUE(loop.RunUntil([&] { return !client.Running(); }, std::chrono::seconds(30)));
    ASSERT_EQ(client.Items.Count(), 1);
    EXPECT_EQ(U(client.Items[0].Title), "朝ドラ");
    EXPECT_EQ(client.Items[0].DateTimeStart.Mode, 10);

    client.DeleteReservation(0);
    ASSERT_TRUE(loop.RunUntil([&] { return !client.Running(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(LoadRecorderStateFile(file).Reservations.empty());
}

// tavimora-sim recorder as a process: it prints where it listens and serves until SIGTERM.
TEST(RecorderSimState, SimModeServesUntilStopped) {
    TempDir dir;
    const std::string state = (dir / "state.txt").string();
    ChildProcess sim;
    const std::string line = sim.StartAndReadLine(
        BuiltProgram("tavimora-sim"), {"recorder", "--family", "script", "--port", "0", "--model",
                                       "RD-XD91", "--state", state, "--demo"});
    ASSERT_GT(sim.Pid(), 0);
    const bool printed = !line.empty();

    int port = 0;
    if (printed) {
        const size_t colon = line.rfind(':');
        port = std::atoi(line.c_str() + colon + 1);
    }
    bool read = false;
    if (port > 0) {
        HeadlessLoop loop;
        RecordingMessageBox messages;
        TRdDefineItems models;
        TDataRdItem recorder(models);
        recorder.Host = "http://127.0.0.1";
        recorder.Port = port;
        TGetRdRec client(loop, messages);
        client.Recorder = &recorder;
        client.Model = ShippedModel("RD-XD91");
        client.ReadList();
        read = loop.RunUntil([&] { return !client.Running(); }, std::chrono::seconds(30)) &&
               client.Items.Count() == 3;
    }
    const int status = sim.Terminate();
    EXPECT_TRUE(printed) << "no line from tavimora-sim";
    EXPECT_TRUE(read) << line;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(LoadRecorderStateFile(state).Reservations.size(), 3u);
}

}  // namespace
