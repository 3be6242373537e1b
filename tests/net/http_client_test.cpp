#include "net/http_client.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/http_server.h"
#include "runtime/headless_loop.h"

using namespace std::chrono_literals;

namespace {

// A host name whose lookup hangs until the test lets it go (or 5 s pass), as a slow or
// unanswering name server makes it hang; every other name is looked up as usual.
constexpr const char* kSlowLookupHost = "slow-lookup.invalid";
struct SlowLookup {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
};
SlowLookup slowLookup;

}  // namespace

// Replaces the C library's lookup for this test program (the HTTP library calls it on
// its resolver thread).
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    if (node && std::strcmp(node, kSlowLookupHost) == 0) {
        std::unique_lock lock(slowLookup.mutex);
        slowLookup.started = true;
        slowLookup.changed.notify_all();
        slowLookup.changed.wait_for(lock, 5s, [] { return slowLookup.released; });
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}

namespace {

const SjisString kHost = "http://127.0.0.1";

// Echoes what arrived, so each test can also look at the server's records.
HttpResponse Echo(const HttpRequest& r) {
    return {200, {{"Content-Type", "text/html"}}, r.Method + " " + r.Path + "?" + r.Query};
}

class HttpClientTest : public ::testing::Test {
protected:
    struct Event {
        std::string kind;  // "receive", "error"
        SjisString text;
    };

    void SetUp() override { Wire(*http); }

    void Wire(THttpGetPutV& client) {
        client.OnReceiveLog = [this](THttpGetPutV& sender, const SjisString& text) {
            EXPECT_EQ(&sender, http.get());
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            logged.push_back(text);
        };
        client.OnReceive = [this](THttpGetPutV& sender, const SjisString& text) {
            EXPECT_EQ(&sender, http.get());
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            // The log event comes first, with the same text.
            EXPECT_FALSE(logged.empty());
            if (!logged.empty()) {
                EXPECT_EQ(logged.back(), text);
            }
            events.push_back({"receive", text});
        };
        client.OnError = [this](THttpGetPutV& sender) {
            EXPECT_EQ(&sender, http.get());
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            events.push_back({"error", sender.ErrorText()});
        };
        client.OnRequestLog = [this](THttpGetPutV&, const SjisString& text) {
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            requestLogs.push_back(text);
        };
    }

    bool WaitEvents(size_t count, std::chrono::milliseconds timeout = 10s) {
        return loop.RunUntil([&] { return events.size() >= count; }, timeout);
    }
    // Runs the loop until something outside it (the server) is in the state wanted.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!loop.RunUntil(done, 10ms))
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    }
    // Runs the loop for a while, to show that nothing arrives.
    void RunFor(std::chrono::milliseconds time) {
        loop.RunUntil([] { return false; }, time);
    }

    std::thread::id uiThread = std::this_thread::get_id();
    HeadlessLoop loop;
    std::unique_ptr<THttpGetPutV> http = std::make_unique<THttpGetPutV>(loop);
    std::vector<Event> events;
    std::vector<SjisString> logged;
    std::vector<SjisString> requestLogs;
};

TEST_F(HttpClientTest, GetSpeaksHttp10WithTheProgramsUserAgentAndNoCache) {
    HttpServer server(Echo);
    http->Get(server.Port(), kHost, "", "", "", "dir/index.htm");
    ASSERT_TRUE(WaitEvents(1));
    ASSERT_EQ(events[0].kind, "receive");
    EXPECT_EQ(events[0].text, "GET /dir/index.htm?");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& r = requests[0];
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Version, "HTTP/1.0");
    EXPECT_EQ(r.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)");
    EXPECT_EQ(r.Header("Pragma"), "no-cache");
    EXPECT_FALSE(r.HasHeader("Content-type"));
    EXPECT_FALSE(r.HasHeader("Authorization"));
    EXPECT_EQ(r.Body, "");
    EXPECT_EQ(requestLogs,
              std::vector<SjisString>{"[GET]\r\n[HOST]\r\nhttp://127.0.0.1\r\n[URL]\r\n"
                                      "dir/index.htm\r\n[INFO]\r\n\r\n"});
}

TEST_F(HttpClientTest, GetWithAQueryArrivesAsAFormPost) {
    HttpServer server(Echo);
    http->Get(server.Port(), kHost, "a=1&b=2", "", "", "x.htm");
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(events[0].text, "POST /x.htm?a=1&b=2");
    auto r = server.Requests().at(0);
    EXPECT_EQ(r.Version, "HTTP/1.0");
    EXPECT_EQ(r.Header("Content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("Content-Length"), "7");
    EXPECT_EQ(r.Body, "a=1&b=2");
    EXPECT_EQ(requestLogs.at(0),
              "[GET]\r\n[HOST]\r\nhttp://127.0.0.1\r\n[URL]\r\nx.htm\r\n[INFO]\r\na=1&b=2\r\n");
}

// The body and the path are sent whole, however long: nothing is cut at 2,047 bytes.
TEST_F(HttpClientTest, PutSendsLongBodiesAndPathsWhole) {
    HttpServer server(Echo);
    SjisString data = "Decode=S&title=" + J("番組表") + "&x=";
    while (data.size() < 10000) data += "0123456789&=";
    SjisString path = "program/" + std::string(3000, 'p') + "/entry.htm";
    http->Put(server.Port(), kHost, data, "", "", path);
    ASSERT_TRUE(WaitEvents(1));
    ASSERT_EQ(events[0].kind, "receive");
    auto r = server.Requests().at(0);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/" + path);
    EXPECT_EQ(r.Query, "");
    EXPECT_EQ(r.Header("Content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Body, data);
    EXPECT_EQ(requestLogs.at(0), "[PUT]\r\n[HOST]\r\nhttp://127.0.0.1\r\n[URL]\r\n" + path +
                                     "\r\n[INFO]\r\n" + data + "\r\n");
}

TEST_F(HttpClientTest, EmptyPathRequestsTheRootAndPortZeroUsesTheAddresssPort) {
    HttpServer server(Echo);
    // Port 0: the port written in the base address, as the guide sites' readers pass it.
    http->Get(0, server.BaseUrl(), "", "", "", "");
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(events[0].text, "GET /?");
}

TEST(HttpUrl, BuildHttpUrl) {
    struct Case {
        const char* host;
        int port;
        const char* path;
        const char* url;
    } cases[] = {
        {"http://rd", 80, "index.htm", "http://rd/index.htm"},
        {"http://rd", 0, "index.htm", "http://rd/index.htm"},
        {"http://rd", 8080, "index.htm", "http://rd:8080/index.htm"},
        {"http://rd", 81, "", "http://rd:81"},
        {"http://rd", 80, "", "http://rd"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildHttpUrl(c.host, c.port, c.path), c.url);
}

TEST(HttpUrl, SplitHttpUrl) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* query;
    } cases[] = {
        {"http://rd/index.htm", "http", "rd", 0, "/index.htm", ""},
        {"HTTP://rd:8080", "http", "rd", 8080, "/", ""},
        {"http://u:p@rd:81/a/b.htm?x=1&y=2#top", "http", "rd", 81, "/a/b.htm", "x=1&y=2"},
        {"192.168.0.10/x", "http", "192.168.0.10", 0, "/x", ""},
        {"https://[::1]:444/", "https", "[::1]", 444, "/", ""},
        {"http://rd?q", "http", "rd", 0, "/", "q"},
    };
    for (const Case& c : cases) {
        THttpUrlParts p = SplitHttpUrl(c.url);
        EXPECT_EQ(p.Scheme, c.scheme) << c.url;
        EXPECT_EQ(p.Host, c.host) << c.url;
        EXPECT_EQ(p.Port, c.port) << c.url;
        EXPECT_EQ(p.Path, c.path) << c.url;
        EXPECT_EQ(p.Query, c.query) << c.url;
    }
}

TEST_F(HttpClientTest, BasicAuthenticationAnswersTheChallenge) {
    HttpServer server([](const HttpRequest&) { return HttpResponse{200, {}, "list"}; });
    server.SetOptions({.User = "rduser", .Password = "secret"});
    // Without credentials, and with wrong ones, the challenge page is a page like any other.
    http->Get(server.Port(), kHost, "", "", "", "index.htm");
    ASSERT_TRUE(WaitEvents(1));
    http->Get(server.Port(), kHost, "", "wrong", "rduser", "index.htm");
    ASSERT_TRUE(WaitEvents(2));
    http->Get(server.Port(), kHost, "", "secret", "rduser", "index.htm");
    ASSERT_TRUE(WaitEvents(3));
    EXPECT_EQ(events[0].kind, "receive");
    EXPECT_EQ(events[0].text, "<html><body>401 Unauthorized</body></html>");
    EXPECT_EQ(events[1].text, "<html><body>401 Unauthorized</body></html>");
    EXPECT_EQ(events[2].kind, "receive");
    EXPECT_EQ(events[2].text, "list");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].Header("Authorization"), BasicAuthorization("rduser", "secret"));
}

TEST_F(HttpClientTest, TheStatusIsNotExaminedA404PageIsDelivered) {
    HttpServer server([](const HttpRequest&) {
        return HttpResponse{404, {}, "<html>not here</html>"};
    });
    http->Get(server.Port(), kHost, "", "", "", "missing.htm");
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(events[0].kind, "receive");
    EXPECT_EQ(events[0].text, "<html>not here</html>");
}

TEST_F(HttpClientTest, EmptyBodyDroppedAndRefusedConnectionsAreErrors) {
    HttpServer server(Echo);
    server.SetOptions({.EmptyBody = true});
    http->Get(server.Port(), kHost, "", "", "", "a.htm");
    ASSERT_TRUE(WaitEvents(1));
    server.SetOptions({.DropConnection = true});
    http->Get(server.Port(), kHost, "", "", "", "b.htm");
    ASSERT_TRUE(WaitEvents(2));
    uint16_t closedPort = server.Port();
    server.Stop();
    http->Get(closedPort, kHost, "", "", "", "c.htm");
    ASSERT_TRUE(WaitEvents(3));

    for (const Event& e : events) EXPECT_EQ(e.kind, "error") << e.text;
    EXPECT_NE(events[0].text.find("empty"), std::string::npos) << events[0].text;
    EXPECT_NE(events[2].text.find("refused"), std::string::npos) << events[2].text;
    EXPECT_TRUE(logged.empty());
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut) {
    HttpServer server(Echo);
    server.SetOptions({.Delay = 60s});
    auto start = std::chrono::steady_clock::now();
    http->Get(server.Port(), kHost, "", "", "", "slow.htm");
    ASSERT_TRUE(WaitEvents(1, 20s));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(events[0].kind, "error");
    EXPECT_GE(waited, 4s);
    EXPECT_LT(waited, 15s);
}

TEST_F(HttpClientTest, AfterStopALateAnswerRaisesNothing) {
    HttpServer server(Echo);
    server.SetOptions({.Delay = 300ms});
    http->Get(server.Port(), kHost, "", "", "", "late.htm");
    http->Stop();
    EXPECT_TRUE(http->Stopped());
    ASSERT_TRUE(WaitFor([&] { return server.FinishedCount() == 1; }));
    RunFor(500ms);  // the worker finishes its request; nothing may reach the caller
    server.SetOptions({.EmptyBody = true});
    http->Get(server.Port(), kHost, "", "", "", "empty.htm");  // an error is dropped too
    ASSERT_TRUE(WaitFor([&] { return server.FinishedCount() == 2; }));
    RunFor(500ms);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(requestLogs.size(), 2u);
}

TEST_F(HttpClientTest, EntitiesAreDecodedOnceAndEucIsConvertedWhenAsked) {
    HttpServer server([](const HttpRequest& r) {
        if (r.Path == "/euc") return HttpResponse{200, {}, "\xA4\xA2\x8E\xB1&lt;x"};
        return HttpResponse{200, {}, "a &amp;lt; b"};
    });
    http->Get(server.Port(), kHost, "", "", "", "entities");
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(events[0].text, "a &lt; b");

    http->Get(server.Port(), kHost, "", "", "", "euc");
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(events[1].text, "\xA4\xA2\x8E\xB1<x");  // off: bytes as sent

    http->SetConvertEuc(true);
    EXPECT_TRUE(http->ConvertEuc());
    http->Get(server.Port(), kHost, "", "", "", "euc");
    ASSERT_TRUE(WaitEvents(3));
    EXPECT_EQ(events[2].text, "\x82\xA0\xB1<x");
}

TEST_F(HttpClientTest, ARequestHandedOverInFlightIsPerformedNext) {
    HttpServer server(Echo);
    server.SetOptions({.Delay = 200ms});
    http->Get(server.Port(), kHost, "", "", "", "first");
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() == 1; }));
    http->Get(server.Port(), kHost, "", "", "", "second");
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(events[0].text, "GET /first?");
    EXPECT_EQ(events[1].text, "GET /second?");
}

TEST_F(HttpClientTest, DestructionDuringATransferIsPromptAndSilent) {
    HttpServer server(Echo);
    server.SetOptions({.Delay = 30s});
    http->Get(server.Port(), kHost, "", "", "", "hang.htm");
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() == 1; }));
    auto start = std::chrono::steady_clock::now();
    http.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    RunFor(200ms);
    EXPECT_TRUE(events.empty());
}

TEST_F(HttpClientTest, DestructionDuringAHostLookupIsPrompt) {
    http->Get(0, std::string("http://") + kSlowLookupHost, "", "", "", "x.htm");
    {
        std::unique_lock lock(slowLookup.mutex);
        ASSERT_TRUE(slowLookup.changed.wait_for(lock, 10s, [] { return slowLookup.started; }));
    }
    auto start = std::chrono::steady_clock::now();
    http.reset();
    auto took = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard lock(slowLookup.mutex);
        slowLookup.released = true;
    }
    slowLookup.changed.notify_all();
    EXPECT_LT(took, 2s);
    RunFor(100ms);
    EXPECT_TRUE(events.empty());
}

TEST_F(HttpClientTest, AResultStillInThePostNeverReachesADestroyedClient) {
    HttpServer server(Echo);
    http->Get(server.Port(), kHost, "", "", "", "quick.htm");
    // Wait without running the loop: the worker posts its result into the queue.
    for (int i = 0; i < 500 && server.FinishedCount() == 0; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    http.reset();
    loop.Pump();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(HttpClientTest, AHandlerMayDestroyTheClientWhileLogging) {
    HttpServer server(Echo);
    http->OnReceiveLog = [this](THttpGetPutV&, const SjisString&) { http.reset(); };
    http->Get(server.Port(), kHost, "", "", "", "bye.htm");
    ASSERT_TRUE(loop.RunUntil([&] { return !http; }, 10s));
    RunFor(100ms);
    EXPECT_TRUE(events.empty());  // OnReceive is not raised on a destroyed client
}

}  // namespace
