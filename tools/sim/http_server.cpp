#include "sim/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// A head that grows past 1 MiB without its blank line is abandoned without an answer; a declared
// body over 64 MiB is refused the same way.
constexpr size_t kMaxHead = 1024 * 1024;
constexpr size_t kMaxBody = 64 * 1024 * 1024;

// Folds only ASCII A–Z, so "content-length" matches "Content-Length" while other bytes must be
// equal as they are.
bool sameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Also drops a trailing CR, so a header value never keeps a stray "\r".
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Codes not listed get the phrase "Status", so any number a handler sets still gives a well-formed
// status line.
const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Loops over partial sends and retries EINTR; MSG_NOSIGNAL makes a peer that has gone away an
// error return instead of SIGPIPE. A send of 0 bytes also counts as failure.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads more bytes into `buffer`; false on end of stream or error.
bool readMore(int fd, std::string& buffer) {
    char chunk[16384];
    for (;;) {
        // One recv per call: whatever arrives is appended, so callers loop until they have what
        // they need.
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

// Parses the request line and headers of `head` (without the blank line).
bool parseHead(std::string_view head, HttpRequest& request) {
    // Without any CRLF the whole head is the request line. The target lies between the first and
    // the last space: "GET /tv?a=1 HTTP/1.1" gives method GET, path "/tv", query "a=1", version
    // "HTTP/1.1"; a line with fewer than two spaces is rejected.
    size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    size_t sp1 = line.find(' ');
    size_t sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1) return false;
    request.method.assign(line.substr(0, sp1));
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    request.version.assign(line.substr(sp2 + 1));
    size_t question = target.find('?');
    request.path.assign(target.substr(0, question));
    if (question != std::string_view::npos) request.query.assign(target.substr(question + 1));

    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view{} : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        size_t end = rest.find("\r\n");
        std::string_view header = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
        size_t colon = header.find(':');
        // Header lines without a colon are skipped rather than failing the request.
        if (colon == std::string_view::npos) continue;
        request.headers.emplace_back(std::string(trim(header.substr(0, colon))),
                                     std::string(trim(header.substr(colon + 1))));
    }
    return true;
}

}  // namespace

// Only the first matching header counts; later duplicates are ignored.
std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameTextNoCase(key, name)) return value;
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
    for (const auto& header : headers)
        if (sameTextNoCase(header.first, name)) return true;
    return false;
}

// Base64 over "user:password" in groups of 3 bytes, each group giving 4 characters; a last group
// of 1 or 2 bytes is padded with "==" or "=". Example: "ab:c" is 4 bytes, so one full group plus a
// 1-byte group gives 8 characters ending in "==".
std::string basicAuthorization(std::string_view user, std::string_view password) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain = std::string(user) + ":" + std::string(password);
    std::string out = "Basic ";
    for (size_t i = 0; i < plain.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(plain[i])) << 16;
        if (i + 1 < plain.size())
            n |= static_cast<uint32_t>(static_cast<unsigned char>(plain[i + 1])) << 8;
        if (i + 2 < plain.size()) n |= static_cast<unsigned char>(plain[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < plain.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < plain.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// The thread sets done when serve returns; fd is closed only by reap after the join.
struct HttpServer::Connection {
    int fd = -1;
    std::atomic<bool> done{false};
    std::thread thread;
};

HttpServer::HttpServer(Handler handler, uint16_t port) : handler_(std::move(handler)) {
    // SOCK_CLOEXEC keeps the listening socket out of any child process.
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("HttpServer: socket failed");
    int yes = 1;
    // Lets a restart bind the same port while earlier connections on it are still in TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // errno is saved before close, which could overwrite it.
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 64) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe2(wakePipe_, O_CLOEXEC) != 0) {
        std::string why = std::strerror(errno);
        close(listenFd_);
        throw std::runtime_error("HttpServer: cannot listen on 127.0.0.1:" + std::to_string(port) +
                                 ": " + why);
    }
    // With port 0 the system picks the port; getsockname above reports it, and port() returns it.
    port_ = ntohs(addr.sin_port);
    // Started last, so the loop sees the listening socket and the wake pipe already set up.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() { stop(); }

std::string HttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HttpServer::setOptions(HttpServerOptions options) {
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
}

HttpServerOptions HttpServer::options() const {
    std::lock_guard lock(mutex_);
    return options_;
}

std::vector<HttpRequest> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t HttpServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

size_t HttpServer::finishedCount() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

// Order matters: mark stopping and shut the connection sockets under the lock so blocked reads
// return, wake the delay and trickle waits, wake poll through the pipe, join the accept thread so
// no new connection can appear, and only then join and close every connection. A second call
// returns at once because listenFd_ is -1.
void HttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (listenFd_ < 0) return;
        stopping_ = true;
        // shutdown, not close: the descriptor stays owned until reap closes it, so its number
        // cannot be reused meanwhile.
        for (auto& c : connections_) shutdown(c->fd, SHUT_RDWR);
    }
    stopWake_.notify_all();
    char wake = 'x';
    while (write(wakePipe_[1], &wake, 1) < 0 && errno == EINTR) {
    }
    acceptThread_.join();
    reap(true);
    close(listenFd_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
    listenFd_ = -1;
}

void HttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // The 1-second timeout lets finished connections be reaped even when no client arrives; a
        // poll error other than EINTR ends the loop.
        if (poll(fds, 2, 1000) < 0 && errno != EINTR) return;
        // Only stop writes to the pipe, so any event on it ends the loop.
        if (fds[1].revents) return;
        reap(false);
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // Checked under the lock that stop holds while shutting connections, so a connection
        // accepted during stop is closed here instead of escaping stop's shutdown pass.
        if (stopping_) {
            close(fd);
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        Connection* c = connection.get();
        connections_.push_back(std::move(connection));
        // The raw pointer stays valid because the Connection lives in connections_, or in reap's
        // local list, until its thread is joined.
        c->thread = std::thread([this, c] {
            serve(*c);
            c->done = true;
        });
    }
}

// Joins finished connection threads (or all of them) and closes their sockets. A socket
// stays open until then, so Stop never shuts down a number the system has reused.
void HttpServer::reap(bool all) {
    // Nodes are moved out under the lock and joined outside it, since a serving thread may itself
    // be waiting for the mutex.
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            auto next = std::next(it);
            // next is taken first because splice moves it into the other list.
            if (all || (*it)->done) finished.splice(finished.end(), connections_, it);
            it = next;
        }
    }
    for (auto& c : finished) {
        c->thread.join();
        close(c->fd);
    }
}

// Returns without finish only when the head never completes; every other outcome goes through
// finish and is counted.
void HttpServer::serve(Connection& connection) {
    const int fd = connection.fd;
    // Counted before the close, so a client that has seen the end finds it counted.
    auto finish = [&] {
        {
            std::lock_guard lock(mutex_);
            ++finished_;
        }
        // SHUT_WR sends the end of stream so the client sees the reply end; the descriptor itself
        // is closed later by reap.
        shutdown(fd, SHUT_WR);
    };

    std::string buffer;
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        // The size check comes before the read, so the buffer may overshoot the limit by one
        // chunk.
        if (buffer.size() > kMaxHead || !readMore(fd, buffer)) return;
    }
    HttpRequest request;
    // A malformed request line is closed without an answer and is not recorded.
    if (!parseHead(std::string_view(buffer).substr(0, headEnd), request)) return finish();
    std::string lengthText = request.header("Content-Length");
    size_t length = 0;
    // Digits only, and the limit is checked before each multiply so the value cannot overflow.
    // Example: "70000000" passes the loop but exceeds 67108864 and is refused; a missing header
    // gives length 0.
    for (char c : lengthText) {
        if (c < '0' || c > '9' || length > kMaxBody) return finish();
        length = length * 10 + static_cast<size_t>(c - '0');
    }
    if (length > kMaxBody) return finish();
    // Bytes that came in with the head already belong to the body; anything past Content-Length is
    // cut by the resize below.
    request.body = buffer.substr(headEnd + 4);
    while (request.body.size() < length) {
        if (!readMore(fd, request.body)) return finish();
    }
    request.body.resize(length);

    HttpServerOptions options;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the delay, drop and authentication checks, so refused requests appear in
        // requests(); the options are copied so a later setOptions cannot change this request
        // midway.
        requests_.push_back(request);
        options = options_;
    }
    if (options.delay.count() > 0) {
        std::unique_lock lock(mutex_);
        // The predicate is true only when stop has begun, in which case the request ends without
        // an answer.
        if (stopWake_.wait_for(lock, options.delay, [&] { return stopping_; })) {
            lock.unlock();
            return finish();
        }
    }
    if (options.dropConnection) return finish();

    HttpResponse response;
    // The header is compared as an exact string with the expected "Basic ..." value.
    if (!options.user.empty() &&
        request.header("Authorization") != basicAuthorization(options.user, options.password)) {
        response.status = 401;
        response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"tavimora\"");
        response.headers.emplace_back("Content-Type", "text/html");
        response.body = "<html><body>401 Unauthorized</body></html>";
    } else {
        try {
            response = handler_(request);
        } catch (const std::exception& e) {
            // A throwing handler becomes a 500 whose body is the exception text.
            response = HttpResponse{.status = 500, .headers = {}, .body = e.what()};
        }
        // The handler's status and headers stay; only the body is cleared, so the Content-Length
        // added below becomes 0 unless the handler set its own.
        if (options.emptyBody) response.body.clear();
        if (response.drop) return finish();
    }

    // Answers in HTTP/1.1 only to a 1.1 request; any other version gets HTTP/1.0.
    std::string head = (request.version == "HTTP/1.1" ? "HTTP/1.1 " : "HTTP/1.0 ") +
                       std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto& [key, value] : response.headers) {
        head += key + ": " + value + "\r\n";
        hasLength = hasLength || sameTextNoCase(key, "Content-Length");
    }
    // Added only when the handler set none; a handler's own value is sent unchanged.
    if (!hasLength) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!sendAll(fd, head)) return finish();
    if (options.trickle.count() <= 0) {
        // A failure here needs no handling, since finish follows either way.
        sendAll(fd, response.body);
        return finish();
    }
    // Each byte waits the trickle pause first; stop or a failed send ends the body early, and
    // finish still runs.
    for (char byte : response.body) {
        std::unique_lock lock(mutex_);
        if (stopWake_.wait_for(lock, options.trickle, [&] { return stopping_; })) break;
        lock.unlock();
        if (!sendAll(fd, std::string_view(&byte, 1))) break;
    }
    finish();
}
