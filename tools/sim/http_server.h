#pragma once
// A small threaded HTTP/1.0 and 1.1 server on 127.0.0.1, the base of the recorder and
// guide-site emulators and of the protocol tests. One handler answers every request;
// every request is recorded. Each connection carries one request and is then closed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;   // "GET", "POST", ...
    std::string path;     // the request target before any "?", as sent (not decoded)
    std::string query;    // after the "?", as sent
    std::string version;  // "HTTP/1.0" or "HTTP/1.1"
    HttpHeaders headers;  // in arrival order
    std::string body;     // Content-Length bytes
    // The value of the first header of that name (any letter case), or "".
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;  // Content-Length and Connection are added by the server
    std::string body;     // bytes as they go out
    // Close the connection without a word instead of answering (a handler's fault
    // injection, e.g. a device that drops single requests).
    bool drop = false;
};

// How the server misbehaves, for every request from now on.
struct HttpServerOptions {
    std::chrono::milliseconds delay{0};  // wait before answering (cut short by Stop)
    bool dropConnection = false;         // read the request, then close without a word
    bool emptyBody = false;              // answer 200 with headers and no body
    // Send the head at once, then the body one byte at a time with this pause before
    // each byte (a slow but living server; cut short by Stop).
    std::chrono::milliseconds trickle{0};
    // When User is not empty, demand basic authentication: a request without these
    // credentials gets a 401 challenge and never reaches the handler.
    std::string user{};
    std::string password{};
};

class HttpServer final {
public:
    // Called on a connection thread, possibly on several at once.
    using Handler = std::function<HttpResponse(const HttpRequest& request)>;

    // Binds 127.0.0.1:port (0: a free port) and starts serving. Throws std::runtime_error.
    explicit HttpServer(Handler handler, uint16_t port = 0);
    ~HttpServer();  // stop()
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"

    void setOptions(HttpServerOptions options);
    // Every request read so far, in order (including refused ones).
    std::vector<HttpRequest> requests() const;
    size_t requestCount() const;
    // Requests finished: answered, challenged or dropped; counted before the close.
    size_t finishedCount() const;

    // Stops listening, cuts delays short, closes the connections and joins every thread.
    void stop();

private:
    struct Connection;
    void acceptLoop();
    void serve(Connection& connection);
    void reap(bool all);
    HttpServerOptions options() const;

    Handler handler_;
    uint16_t port_ = 0;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
    HttpServerOptions options_;
    std::vector<HttpRequest> requests_;
    size_t finished_ = 0;
    std::list<std::unique_ptr<Connection>> connections_;
    std::thread acceptThread_;
};

// A basic "Authorization" value for user and password: "Basic " + base64("user:password").
std::string basicAuthorization(std::string_view user, std::string_view password);
