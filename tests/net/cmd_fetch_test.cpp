// tavimora-cli fetch, run as a process against our own server.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "sim/http_server.h"
#include "store/files.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tavimora-cli with `args`, its output captured in files of `dir`.
Outcome RunCli(const TempDir& dir, const std::vector<std::string>& args) {
    std::string program = TAVIMORA_BIN_DIR "/tavimora-cli";
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string outPath = (dir / "stdout").string();
    std::string errPath = (dir / "stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    Outcome outcome;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << program;
    if (rc != 0) return outcome;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    outcome.out = ReadFileBytes(outPath);
    outcome.err = ReadFileBytes(errPath);
    return outcome;
}

TEST(CmdFetch, PrintsACp932PageAsUtf8) {
    HttpServer server([](const HttpRequest&) {
        return HttpResponse{200, {}, J("<p>予約一覧 &amp;lt;ｱ&gt;</p>")};
    });
    TempDir dir;
    Outcome o = RunCli(dir, {"fetch", server.BaseUrl() + "/reserve/list.htm?a=1"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "<p>予約一覧 &lt;ｱ></p>");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Path, "/reserve/list.htm");
    EXPECT_EQ(requests[0].Query, "a=1");
    EXPECT_EQ(requests[0].Version, "HTTP/1.0");
}

TEST(CmdFetch, PostsCredentialsAndConvertsEuc) {
    HttpServer server([](const HttpRequest& r) {
        // "あ" in EUC-JP, then what arrived.
        return HttpResponse{200, {}, "\xA4\xA2 " + r.Method + " " + r.Body};
    });
    server.SetOptions({.User = "rd", .Password = "pw"});
    TempDir dir;
    Outcome o =
        RunCli(dir, {"fetch", server.BaseUrl() + "/entry.htm", "--user", "rd", "--password", "pw",
                     "--post", "Decode=S&title=番組", "--euc", "--data-dir", dir.path().string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(server.Requests().at(0).Body, "Decode=S&title=" + J("番組"));
    // The EUC "あ" is converted; the echoed Shift-JIS bytes are no EUC pair and stay.
    EXPECT_EQ(o.out, "あ POST Decode=S&title=番組");
}

TEST(CmdFetch, ARefusedConnectionIsAnErrorWithAMessage) {
    uint16_t port;
    {
        HttpServer server([](const HttpRequest&) { return HttpResponse{}; });
        port = server.Port();
    }
    TempDir dir;
    Outcome o = RunCli(dir, {"fetch", "http://127.0.0.1:" + std::to_string(port) + "/"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("fetch"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("refused"), std::string::npos) << o.err;
}

TEST(CmdFetch, UsageErrors) {
    TempDir dir;
    EXPECT_EQ(RunCli(dir, {"fetch"}).status, 2);
    EXPECT_EQ(RunCli(dir, {"fetch", "http://a/?q=1", "--post", "x"}).status, 2);
}

}  // namespace
