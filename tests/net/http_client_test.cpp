/*
 * Tests HttpClient against an in-process HttpServer and receives the client's callbacks through a
 * HeadlessLoop run on the test thread. The fixture wires every callback to record events. It
 * checks that each callback arrives on the thread that built the fixture with the fixture's client
 * as sender, and that onReceiveLog comes before onReceive with the same text. A replacement
 * getaddrinfo makes one host name hang, so destruction during a lookup can be timed. The tests
 * cover the request's wire form, the URL helpers, authentication, failures and time limits, entity
 * and EUC conversion, and a client stopped or destroyed while work is in flight.
 */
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

#include "runtime/headless_loop.h"
#include "sim/http_server.h"

using namespace std::chrono_literals;

namespace {

// A host name whose lookup hangs until the test lets it go (or 5 s pass), as a slow or
// unanswering name server makes it hang; every other name is looked up as usual.
constexpr const char* kSlowLookupHost = "slow-lookup.invalid";
// State shared by the test thread and the resolver thread. The lookup sets started, and the test
// sets released. Both are read and written under mutex, and `changed` wakes whoever waits.
struct SlowLookup {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
};
// A single global, because the replacement getaddrinfo is a plain C function and has no other way
// to reach the test's state.
SlowLookup slowLookup;

}  // namespace

// Replaces the C library's lookup for this test program (the HTTP library calls it on
// its resolver thread).
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    // Only the slow host is held. The wait is capped at 5 s, so the resolver thread still finishes
    // if a test never releases it. It then reports the name as unknown.
    if (node && std::strcmp(node, kSlowLookupHost) == 0) {
        std::unique_lock lock(slowLookup.mutex);
        slowLookup.started = true;
        slowLookup.changed.notify_all();
        slowLookup.changed.wait_for(lock, 5s, [] { return slowLookup.released; });
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // RTLD_NEXT finds the next getaddrinfo after this one in lookup order, the C library's. It is
    // looked up once and kept in a static.
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}

namespace {

// The base address has no port. Each test passes the server's port separately.
const SjisString kHost = "http://127.0.0.1";

// Echoes what arrived, so each test can also look at the server's records.
HttpResponse echo(const HttpRequest& r) {
    // The reply body is method, path, "?" and query. A GET of dir/index.htm therefore gives "GET
    // /dir/index.htm?" even when the query is empty.
    return {200, {{"Content-Type", "text/html"}}, r.method + " " + r.path + "?" + r.query};
}

class HttpClientTest : public ::testing::Test {
protected:
    struct Event {
        std::string kind;  // "receive", "error"
        SjisString text;
    };

    void SetUp() override { wire(*http_); }

    void wire(HttpClient& client) {
        client.onReceiveLog = [this](HttpClient& sender, const SjisString& text) {
            // The sender checks compare against http_, so these handlers are meant for the
            // fixture's own client.
            EXPECT_EQ(&sender, http_.get());
            EXPECT_EQ(std::this_thread::get_id(), uiThread_);
            logged_.push_back(text);
        };
        client.onReceive = [this](HttpClient& sender, const SjisString& text) {
            EXPECT_EQ(&sender, http_.get());
            EXPECT_EQ(std::this_thread::get_id(), uiThread_);
            // The log event comes first, with the same text.
            EXPECT_FALSE(logged_.empty());
            if (!logged_.empty()) {
                EXPECT_EQ(logged_.back(), text);
            }
            events_.push_back({"receive", text});
        };
        client.onError = [this](HttpClient& sender) {
            EXPECT_EQ(&sender, http_.get());
            EXPECT_EQ(std::this_thread::get_id(), uiThread_);
            events_.push_back({"error", sender.errorText()});
        };
        client.onRequestLog = [this](HttpClient&, const SjisString& text) {
            EXPECT_EQ(std::this_thread::get_id(), uiThread_);
            requestLogs_.push_back(text);
        };
    }

    // Returns whether the count was reached before the timeout.
    bool waitEvents(size_t count, std::chrono::milliseconds timeout = 10s) {
        return loop_.runUntil([&] { return events_.size() >= count; }, timeout);
    }
    // Runs the loop until something outside it (the server) is in the state wanted.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // The loop runs in 10 ms slices, so a condition changed by the server's thread is checked
        // again after each slice. The wait fails only once the deadline has passed.
        while (!loop_.runUntil(done, 10ms))
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    }
    // Runs the loop for a while, to show that nothing arrives.
    void runFor(std::chrono::milliseconds time) {
        loop_.runUntil([] { return false; }, time);
    }

    // Captured when the fixture is constructed on the test thread. Every callback must run on that
    // same thread.
    std::thread::id uiThread_ = std::this_thread::get_id();
    HeadlessLoop loop_;
    // Built after loop_, on which it depends. It is held in a unique_ptr so tests can destroy it
    // in the middle of a transfer.
    std::unique_ptr<HttpClient> http_ = std::make_unique<HttpClient>(loop_);
    std::vector<Event> events_;
    std::vector<SjisString> logged_;
    std::vector<SjisString> requestLogs_;
};

TEST_F(HttpClientTest, GetSpeaksHttp10WithTheProgramsUserAgentAndNoCache) {
    HttpServer server(echo);
    http_->get(server.port(), kHost, "", "", "", "dir/index.htm");
    ASSERT_TRUE(waitEvents(1));
    ASSERT_EQ(events_[0].kind, "receive");
    EXPECT_EQ(events_[0].text, "GET /dir/index.htm?");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)");
    EXPECT_EQ(r.header("Pragma"), "no-cache");
    EXPECT_FALSE(r.hasHeader("Content-type"));
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_EQ(r.body, "");
    // The request log has tagged sections: method, host, path and [INFO] with the query (empty
    // here), each ended by CRLF.
    EXPECT_EQ(requestLogs_,
              std::vector<SjisString>{"[GET]\r\n[HOST]\r\nhttp://127.0.0.1\r\n[URL]\r\n"
                                      "dir/index.htm\r\n[INFO]\r\n\r\n"});
}

// A non-empty query turns get into a form POST with the query as its body, while the log still
// tags it [GET]. Content-Length 7 is the length of "a=1&b=2".
TEST_F(HttpClientTest, GetWithAQueryArrivesAsAFormPost) {
    HttpServer server(echo);
    http_->get(server.port(), kHost, "a=1&b=2", "", "", "x.htm");
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(events_[0].text, "POST /x.htm?a=1&b=2");
    auto r = server.requests().at(0);
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.header("Content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("Content-Length"), "7");
    EXPECT_EQ(r.body, "a=1&b=2");
    EXPECT_EQ(requestLogs_.at(0),
              "[GET]\r\n[HOST]\r\nhttp://127.0.0.1\r\n[URL]\r\nx.htm\r\n[INFO]\r\na=1&b=2\r\n");
}

// The body and the path are sent whole, however long: nothing is cut at 2,047 bytes.
TEST_F(HttpClientTest, PutSendsLongBodiesAndPathsWhole) {
    HttpServer server(echo);
    SjisString data = "Decode=S&title=" + J("番組表") + "&x=";
    while (data.size() < 10000) data += "0123456789&=";
    SjisString path = "program/" + std::string(3000, 'p') + "/entry.htm";
    http_->put(server.port(), kHost, data, "", "", path);
    ASSERT_TRUE(waitEvents(1));
    ASSERT_EQ(events_[0].kind, "receive");
    auto r = server.requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/" + path);
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.header("Content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, data);
    EXPECT_EQ(requestLogs_.at(0), "[PUT]\r\n[HOST]\r\nhttp://127.0.0.1\r\n[URL]\r\n" + path +
                                      "\r\n[INFO]\r\n" + data + "\r\n");
}

// Port 0 makes the client use the port written in the base address, so the server's own port is
// used here.
TEST_F(HttpClientTest, EmptyPathRequestsTheRootAndPortZeroUsesTheAddresssPort) {
    HttpServer server(echo);
    // Port 0: the port written in the base address, as the guide sites' readers pass it.
    http_->get(0, server.baseUrl(), "", "", "", "");
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(events_[0].text, "GET /?");
}

// Ports 80 and 0 are left out of the URL, and any other port is appended after a colon. An empty
// path adds no slash.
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
    for (const Case& c : cases) EXPECT_EQ(buildHttpUrl(c.host, c.port, c.path), c.url);
}

// The scheme is lowercased, and user, password and fragment are dropped. A missing scheme gives
// http, a missing path gives "/", and a missing port gives 0. A bracketed IPv6 host keeps its
// brackets.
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
        UrlParts p = splitHttpUrl(c.url);
        EXPECT_EQ(p.scheme, c.scheme) << c.url;
        EXPECT_EQ(p.host, c.host) << c.url;
        EXPECT_EQ(p.port, c.port) << c.url;
        EXPECT_EQ(p.path, c.path) << c.url;
        EXPECT_EQ(p.query, c.query) << c.url;
    }
}

// The fourth and fifth arguments of get are the password, then the user. A failed challenge still
// arrives as a receive event with the server's 401 page. Only the third request carries the
// Authorization header that basicAuthorization builds.
TEST_F(HttpClientTest, BasicAuthenticationAnswersTheChallenge) {
    HttpServer server([](const HttpRequest&) { return HttpResponse{200, {}, "list"}; });
    server.setOptions({.user = "rduser", .password = "secret"});
    // Without credentials, and with wrong ones, the challenge page is a page like any other.
    http_->get(server.port(), kHost, "", "", "", "index.htm");
    ASSERT_TRUE(waitEvents(1));
    http_->get(server.port(), kHost, "", "wrong", "rduser", "index.htm");
    ASSERT_TRUE(waitEvents(2));
    http_->get(server.port(), kHost, "", "secret", "rduser", "index.htm");
    ASSERT_TRUE(waitEvents(3));
    EXPECT_EQ(events_[0].kind, "receive");
    EXPECT_EQ(events_[0].text, "<html><body>401 Unauthorized</body></html>");
    EXPECT_EQ(events_[1].text, "<html><body>401 Unauthorized</body></html>");
    EXPECT_EQ(events_[2].kind, "receive");
    EXPECT_EQ(events_[2].text, "list");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].header("Authorization"), basicAuthorization("rduser", "secret"));
}

TEST_F(HttpClientTest, TheStatusIsNotExaminedA404PageIsDelivered) {
    HttpServer server([](const HttpRequest&) {
        return HttpResponse{404, {}, "<html>not here</html>"};
    });
    http_->get(server.port(), kHost, "", "", "", "missing.htm");
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(events_[0].kind, "receive");
    EXPECT_EQ(events_[0].text, "<html>not here</html>");
}

// An empty body, a dropped connection and a refused connection each raise onError and never
// onReceiveLog. The test checks only the text of the first and the last of these errors.
TEST_F(HttpClientTest, EmptyBodyDroppedAndRefusedConnectionsAreErrors) {
    HttpServer server(echo);
    server.setOptions({.emptyBody = true});
    http_->get(server.port(), kHost, "", "", "", "a.htm");
    ASSERT_TRUE(waitEvents(1));
    server.setOptions({.dropConnection = true});
    http_->get(server.port(), kHost, "", "", "", "b.htm");
    ASSERT_TRUE(waitEvents(2));
    uint16_t closedPort = server.port();
    server.stop();
    http_->get(closedPort, kHost, "", "", "", "c.htm");
    ASSERT_TRUE(waitEvents(3));

    for (const Event& e : events_) EXPECT_EQ(e.kind, "error") << e.text;
    EXPECT_NE(events_[0].text.find("empty"), std::string::npos) << events_[0].text;
    EXPECT_NE(events_[2].text.find("refused"), std::string::npos) << events_[2].text;
    EXPECT_TRUE(logged_.empty());
}

// With the default limits, a server that waits 60 s is given up on between 4 s and 15 s after the
// call.
TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut) {
    HttpServer server(echo);
    server.setOptions({.delay = 60s});
    auto start = std::chrono::steady_clock::now();
    http_->get(server.port(), kHost, "", "", "", "slow.htm");
    ASSERT_TRUE(waitEvents(1, 20s));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(events_[0].kind, "error");
    EXPECT_GE(waited, 4s);
    EXPECT_LT(waited, 15s);
}

// Every kind of request gives up after the idle limit without data, a body sent or not
// (the library's own low-speed check counted a sent body as progress for seconds).
TEST_F(HttpClientTest, EveryRequestFailsAfterTheIdleLimitWithoutData) {
    struct Case {
        const char* name;
        bool put;
        SjisString data;
    };
    const Case cases[] = {
        {"plain get", false, ""},
        {"get with a query", false, "a=1&b=2"},
        {"form put", true, "cmd=1&name=" + SjisString(2000, 'x')},
    };
    HttpServer server(echo);
    server.setOptions({.delay = 60s});
    // The idle limit is short while the total limit is long, so only the idle check can end each
    // request.
    http_->setTimeouts({.idle = 400ms, .total = 20s});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        auto start = std::chrono::steady_clock::now();
        if (c.put)
            http_->put(server.port(), kHost, c.data, "", "", "form.htm");
        else
            http_->get(server.port(), kHost, c.data, "", "", "slow.htm");
        ASSERT_TRUE(waitEvents(1, 20s));
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(events_[0].kind, "error");
        EXPECT_NE(events_[0].text.find("no data"), std::string::npos) << events_[0].text;
        EXPECT_GE(waited, 400ms);
        EXPECT_LT(waited, 1500ms);  // a body used to keep it waiting for seconds
    }
}

// A server that keeps sending a byte now and then never trips the idle limit, but the
// request as a whole still ends at the overall limit.
TEST_F(HttpClientTest, ATricklingServerFailsAtTheOverallLimitOnly) {
    // The idle limit of 300 ms is longer than the 60 ms trickle interval, so only the total limit
    // can end a request. If each byte follows the previous one by 60 ms, 8 bytes take about half a
    // second, well within 5 s. 200 bytes take about 12 s, far beyond 700 ms.
    struct Case {
        const char* name;
        std::chrono::milliseconds total;
        size_t bodyBytes;
        bool ok;
    };
    const Case cases[] = {
        {"done in time", 5s, 8, true},
        {"too slow in all", 700ms, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        SjisString body(c.bodyBytes, 'p');
        // A server is made for each case because the body differs. The handler captures body by
        // reference, and body lives as long as this iteration.
        HttpServer server([&](const HttpRequest&) {
            return HttpResponse{200, {{"Content-Type", "text/html"}}, body};
        });
        server.setOptions({.trickle = 60ms});
        http_->setTimeouts({.idle = 300ms, .total = c.total});
        auto start = std::chrono::steady_clock::now();
        http_->get(server.port(), kHost, "q=1", "", "", "trickle.htm");
        ASSERT_TRUE(waitEvents(1, 20s));
        auto waited = std::chrono::steady_clock::now() - start;
        if (c.ok) {
            EXPECT_EQ(events_[0].kind, "receive") << events_[0].text;
            EXPECT_EQ(events_[0].text, body);
        } else {
            EXPECT_EQ(events_[0].kind, "error");
            EXPECT_NE(events_[0].text.find("not complete after"), std::string::npos)
                << events_[0].text;
            EXPECT_GE(waited, c.total - 20ms);  // the library's timer runs a hair early
            EXPECT_LT(waited, c.total + 500ms);
        }
    }
}

TEST_F(HttpClientTest, AfterStopALateAnswerRaisesNothing) {
    HttpServer server(echo);
    server.setOptions({.delay = 300ms});
    http_->get(server.port(), kHost, "", "", "", "late.htm");
    // stop takes effect at once, before the delayed answer arrives.
    http_->stop();
    EXPECT_TRUE(http_->stopped());
    // finishedCount changes on the server's thread, so waitFor keeps the loop running while it
    // checks.
    ASSERT_TRUE(waitFor([&] { return server.finishedCount() == 1; }));
    runFor(500ms);  // the worker finishes its request; nothing may reach the caller
    server.setOptions({.emptyBody = true});
    http_->get(server.port(), kHost, "", "", "", "empty.htm");  // an error is dropped too
    ASSERT_TRUE(waitFor([&] { return server.finishedCount() == 2; }));
    runFor(500ms);
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(logged_.empty());
    // Requests made after stop are still sent and logged, so both appear in the request log, but
    // neither result nor error reaches the caller.
    EXPECT_EQ(requestLogs_.size(), 2u);
}

// Entities are decoded a single time, so &amp;lt; becomes &lt; and not <. Without EUC conversion
// the other bytes arrive as sent. With conversion on, they are converted.
TEST_F(HttpClientTest, EntitiesAreDecodedOnceAndEucIsConvertedWhenAsked) {
    HttpServer server([](const HttpRequest& r) {
        if (r.path == "/euc") return HttpResponse{200, {}, "\xA4\xA2\x8E\xB1&lt;x"};
        return HttpResponse{200, {}, "a &amp;lt; b"};
    });
    http_->get(server.port(), kHost, "", "", "", "entities");
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(events_[0].text, "a &lt; b");

    http_->get(server.port(), kHost, "", "", "", "euc");
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(events_[1].text, "\xA4\xA2\x8E\xB1<x");  // off: bytes as sent

    http_->setConvertEuc(true);
    EXPECT_TRUE(http_->convertEuc());
    http_->get(server.port(), kHost, "", "", "", "euc");
    ASSERT_TRUE(waitEvents(3));
    EXPECT_EQ(events_[2].text, "\x82\xA0\xB1<x");
}

TEST_F(HttpClientTest, ARequestHandedOverInFlightIsPerformedNext) {
    HttpServer server(echo);
    server.setOptions({.delay = 200ms});
    http_->get(server.port(), kHost, "", "", "", "first");
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    // The second get is handed over while the first is still at the server. Both answers then
    // arrive, in the order they were asked.
    http_->get(server.port(), kHost, "", "", "", "second");
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(events_[0].text, "GET /first?");
    EXPECT_EQ(events_[1].text, "GET /second?");
}

TEST_F(HttpClientTest, DestructionDuringATransferIsPromptAndSilent) {
    HttpServer server(echo);
    server.setOptions({.delay = 30s});
    http_->get(server.port(), kHost, "", "", "", "hang.htm");
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    auto start = std::chrono::steady_clock::now();
    // Destroying the client must return within 2 s although the server would hold the request for
    // 30 s, and no callback may follow.
    http_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    runFor(200ms);
    EXPECT_TRUE(events_.empty());
}

TEST_F(HttpClientTest, DestructionDuringAHostLookupIsPrompt) {
    http_->get(0, std::string("http://") + kSlowLookupHost, "", "", "", "x.htm");
    {
        std::unique_lock lock(slowLookup.mutex);
        // Waits until the lookup is actually in progress, so the destruction below happens during
        // it.
        ASSERT_TRUE(slowLookup.changed.wait_for(lock, 10s, [] { return slowLookup.started; }));
    }
    auto start = std::chrono::steady_clock::now();
    http_.reset();
    auto took = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard lock(slowLookup.mutex);
        // The release comes only after the timing, so a destructor that waited for the lookup
        // would show up in `took`. The resolver thread can return afterwards.
        slowLookup.released = true;
    }
    slowLookup.changed.notify_all();
    EXPECT_LT(took, 2s);
    runFor(100ms);
    EXPECT_TRUE(events_.empty());
}

TEST_F(HttpClientTest, AResultStillInThePostNeverReachesADestroyedClient) {
    HttpServer server(echo);
    http_->get(server.port(), kHost, "", "", "", "quick.htm");
    // Wait without running the loop: the worker posts its result into the queue.
    for (int i = 0; i < 500 && server.finishedCount() == 0; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    http_.reset();
    // Pumping after the reset delivers what was posted. None of it may reach the destroyed
    // client's handlers.
    loop_.pump();
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(logged_.empty());
}

TEST_F(HttpClientTest, AHandlerMayDestroyTheClientWhileLogging) {
    HttpServer server(echo);
    // This replaces the fixture's log handler, so logged_ stays empty. The client is destroyed
    // from inside its own callback.
    http_->onReceiveLog = [this](HttpClient&, const SjisString&) { http_.reset(); };
    http_->get(server.port(), kHost, "", "", "", "bye.htm");
    // The loop runs until the handler has cleared http_. The onReceive that would normally follow
    // the log event must not be raised.
    ASSERT_TRUE(loop_.runUntil([&] { return !http_; }, 10s));
    runFor(100ms);
    EXPECT_TRUE(events_.empty());  // onReceive is not raised on a destroyed client
}

}  // namespace
