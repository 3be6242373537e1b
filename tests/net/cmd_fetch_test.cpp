// tavimora-cli fetch, run as a process against our own server.

#include <gtest/gtest.h>

#include <string>

#include "base/text_encoding.h"
#include "fakes.h"
#include "process.h"
#include "sim/http_server.h"

namespace {

// The page is sent as CP932 with entities. The output is UTF-8 with the entities decoded once:
// &amp;lt; becomes &lt;, and &gt; becomes >. The URL is split into its path and its query, and the
// request goes out as HTTP/1.0.
TEST(CmdFetch, PrintsACp932PageAsUtf8) {
    HttpServer server([](const HttpRequest&) {
        return HttpResponse{200, {}, J("<p>予約一覧 &amp;lt;ｱ&gt;</p>")};
    });
    TempDir dir;
    ProcessOutcome o = runCli(dir, {"fetch", server.baseUrl() + "/reserve/list.htm?a=1"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "<p>予約一覧 &lt;ｱ></p>");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/reserve/list.htm");
    EXPECT_EQ(requests[0].query, "a=1");
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
}

// The server checks the credentials and echoes the method and body. The UTF-8 title from the
// command line must arrive in the body as Shift-JIS.
TEST(CmdFetch, PostsCredentialsAndConvertsEuc) {
    HttpServer server([](const HttpRequest& r) {
        // "あ" in EUC-JP, then what arrived.
        return HttpResponse{200, {}, "\xA4\xA2 " + r.method + " " + r.body};
    });
    server.setOptions({.user = "rd", .password = "pw"});
    TempDir dir;
    ProcessOutcome o =
        runCli(dir, {"fetch", server.baseUrl() + "/entry.htm", "--user", "rd", "--password", "pw",
                     "--post", "Decode=S&title=番組", "--euc", "--data-dir", dir.path().string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(server.requests().at(0).body, "Decode=S&title=" + J("番組"));
    // The EUC "あ" is converted; the echoed Shift-JIS bytes are no EUC pair and stay.
    EXPECT_EQ(o.out, "あ POST Decode=S&title=番組");
}

// The server is destroyed at the end of the block, so nothing listens on its port any more. The
// command then exits with status 1, prints nothing on stdout, and writes a message naming fetch
// and the refusal.
TEST(CmdFetch, ARefusedConnectionIsAnErrorWithAMessage) {
    uint16_t port;
    {
        HttpServer server([](const HttpRequest&) { return HttpResponse{}; });
        port = server.port();
    }
    TempDir dir;
    ProcessOutcome o = runCli(dir, {"fetch", "http://127.0.0.1:" + std::to_string(port) + "/"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("fetch"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("refused"), std::string::npos) << o.err;
}

// Status 2 means a usage error: a missing URL, or a URL with a query combined with --post.
TEST(CmdFetch, UsageErrors) {
    TempDir dir;
    EXPECT_EQ(runCli(dir, {"fetch"}).status, 2);
    EXPECT_EQ(runCli(dir, {"fetch", "http://a/?q=1", "--post", "x"}).status, 2);
}

}  // namespace
