// The test server itself, spoken to over a raw socket.

#include "sim/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

namespace {

// Sends `request` and reads until the server closes the connection.
std::string exchange(uint16_t port, const std::string& request) {
    // Opens a fresh loopback connection for each call, so every request here arrives on its own
    // connection. Failures go through EXPECT rather than ASSERT because a helper that returns a
    // value cannot use ASSERT.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // MSG_NOSIGNAL keeps a server that closes early from raising SIGPIPE and killing the test run;
    // the short write is then reported as a failure instead.
    EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    std::string answer;
    char buf[4096];
    // The loop ends only when recv returns 0 or an error, so the whole reply depends on the server
    // closing the socket; a server that kept the connection open would hang here.
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;)
        answer.append(buf, static_cast<size_t>(n));
    close(fd);
    return answer;
}

TEST(HttpServer, AnswersHttp11AndRecordsTheRequest) {
    HttpServer server([](const HttpRequest& r) {
        // The header is looked up as "x-probe" while the request sends "X-Probe:  yes ", and the
        // expected "yes" shows that names match without regard to case and values are trimmed.
        return HttpResponse{200, {{"X-Seen", r.header("x-probe")}}, "body:" + r.body};
    });
    std::string answer = exchange(server.port(),
                                  "POST /a/b.htm?k=v&w HTTP/1.1\r\nHost: x\r\nX-Probe:  yes \r\n"
                                  "Content-Length: 5\r\n\r\nhello");
    // Content-Length 10 is "body:" (5) plus "hello" (5).
    EXPECT_EQ(answer,
              "HTTP/1.1 200 OK\r\nX-Seen: yes\r\nContent-Length: 10\r\nConnection: close\r\n\r\n"
              "body:hello");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/a/b.htm");
    // The query is split off at the '?', so the path keeps no part of it.
    EXPECT_EQ(requests[0].query, "k=v&w");
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    EXPECT_EQ(requests[0].body, "hello");
    EXPECT_EQ(server.finishedCount(), 1u);
}

TEST(HttpServer, ChallengesRequestsWithoutTheCredentials) {
    std::atomic<int> handled = 0;
    HttpServer server([&](const HttpRequest&) {
        ++handled;
        return HttpResponse{200, {}, "in"};
    });
    server.setOptions({.user = "u", .password = "p"});
    std::string refused = exchange(server.port(), "GET / HTTP/1.0\r\n\r\n");
    // rfind at position 0 is a starts-with test; the status line repeats the request's HTTP/1.0.
    EXPECT_EQ(refused.rfind("HTTP/1.0 401 Unauthorized\r\n", 0), 0u) << refused;
    EXPECT_NE(refused.find("WWW-Authenticate: Basic realm="), std::string::npos);
    std::string let =
        exchange(server.port(),
                 "GET / HTTP/1.0\r\nAuthorization: " + basicAuthorization("u", "p") + "\r\n\r\n");
    EXPECT_NE(let.find("\r\n\r\nin"), std::string::npos) << let;
    // Only the authorized request reaches the handler; the refused one is answered by the server
    // itself.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(basicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(HttpServer, TricklesTheBodyOneByteAtATime) {
    using namespace std::chrono_literals;
    HttpServer server([](const HttpRequest&) { return HttpResponse{200, {}, "abcde"}; });
    server.setOptions({.trickle = 40ms});
    auto start = std::chrono::steady_clock::now();
    std::string answer = exchange(server.port(), "GET / HTTP/1.0\r\n\r\n");
    // Five body bytes with 40 ms between each make at least 200 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5 * 40ms);
    EXPECT_NE(answer.find("Content-Length: 5\r\n"), std::string::npos) << answer;
    // The last seven bytes are the blank-line CRLF plus all five body bytes, so trickling delays
    // the body but does not lose any of it.
    EXPECT_EQ(answer.substr(answer.size() - 7), "\r\nabcde");
}

}  // namespace
