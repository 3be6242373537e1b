/*
 * Performs HTTP requests in the background. HttpClient builds a host:port/path address and hands
 * it to its HttpWorker, whose thread performs one request at a time through a libcurl multi
 * handle, keeping its own idle limit beside libcurl's total limit. Only one request waits at a
 * time: a start made before the thread takes the previous request replaces it. A successful body
 * is converted from EUC and entity-decoded on that thread when enabled, then posted through the
 * dispatcher, where deliver calls the client's handlers. The shared Life record lets results that
 * arrive after the client is gone be ignored.
 */
#include "net/http_client.h"

#include <curl/curl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "net/page_scanning.h"

namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)";
constexpr const char* kFormHeader = "Content-type: application/x-www-form-urlencoded";
// A page is held in memory whole; anything this large is not a guide or recorder page.
constexpr size_t kMaxBody = 64 * 1024 * 1024;

// curl_global_init must run before any handle is made; call_once runs it exactly once, even when
// several workers start together.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only "https" gets 443; every other scheme gets 80.
int defaultPort(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

// These are the characters a URL scheme may hold; any other character before "://" means the text
// is read as having no scheme.
bool isSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// The object name goes on the request line: bytes that cannot stand there raw are
// escaped; everything else, "%" escapes included, is sent as the caller wrote it.
std::string escapeObjectName(std::string_view object) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(object.size());
    for (char ch : object) {
        auto c = static_cast<unsigned char>(ch);
        // Control bytes, space, and every byte from 0x7F up become %XX, and '#' is escaped so it
        // is not read as a fragment: "a b#" becomes "a%20b%23".
        if (c <= 0x20 || c >= 0x7F || c == '#') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

using Clock = std::chrono::steady_clock;

// The body received so far and when a byte last moved either way.
struct Transfer {
    // All three callbacks update lastData, and perform's idle check reads it. sent holds the last
    // upload count seen, so only a change in it counts as activity.
    SjisString body;
    Clock::time_point lastData;
    curl_off_t sent = 0;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    size_t n = size * count;
    // The check comes before the append, so the body never exceeds kMaxBody. Returning 0 makes
    // libcurl fail with CURLE_WRITE_ERROR, which perform reports as a page that is too large.
    if (transfer->body.size() + n > kMaxBody) return 0;  // ends the transfer with a write error
    transfer->body.append(data, n);
    transfer->lastData = Clock::now();
    return n;
}

size_t noteHeader(char* /*data*/, size_t size, size_t count, void* userData) {
    // Header bytes count as activity too, so a server that has sent only headers so far is not yet
    // idle.
    static_cast<Transfer*>(userData)->lastData = Clock::now();
    return size * count;
}

int noteProgress(void* userData, curl_off_t /*dlTotal*/, curl_off_t /*dlNow*/,
                 curl_off_t /*ulTotal*/, curl_off_t ulNow) {
    auto* transfer = static_cast<Transfer*>(userData);
    // Download progress is already seen in appendBody, so only upload movement is noted here;
    // returning 0 lets the transfer go on.
    if (ulNow != transfer->sent) {
        transfer->sent = ulNow;
        transfer->lastData = Clock::now();
    }
    return 0;
}

std::string secondsText(std::chrono::milliseconds time) {
    // Rounded to tenths: 1500 ms gives "1.5 s", 30000 ms gives "30 s", and 1049 ms rounds to 10
    // tenths, giving "1 s".
    auto tenths = (time.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + " s";
}

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void append(std::unique_ptr<curl_slist, CurlListDeleter>& list, const char* header) {
    // For a non-empty list, curl_slist_append returns the same head pointer, so the pointer is
    // released first; otherwise reset would free the very list it is handed back. On failure it
    // returns null, and the list stays as it was, without this header.
    curl_slist* grown = curl_slist_append(list.get(), header);
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

}  // namespace

UrlParts splitHttpUrl(std::string_view url) {
    UrlParts parts;
    size_t sep = url.find("://");
    bool hasScheme = sep != std::string_view::npos && sep > 0;
    for (size_t i = 0; hasScheme && i < sep; ++i) hasScheme = isSchemeChar(url[i]);
    if (hasScheme) {
        for (char c : url.substr(0, sep))
            parts.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        url.remove_prefix(sep + 3);
    } else {
        parts.scheme = "http";
    }

    size_t authorityEnd = url.find_first_of("/?#");
    std::string_view authority = url.substr(0, authorityEnd);
    std::string_view rest =
        authorityEnd == std::string_view::npos ? std::string_view{} : url.substr(authorityEnd);

    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    size_t colon = authority.rfind(':');
    size_t bracket = authority.rfind(']');  // an IPv6 literal has colons of its own
    // A port is taken only when everything after the last colon is at most five digits, up to
    // 65535; otherwise the colon stays in the host. "host:" gives port 0 and host "host". "[::1]"
    // has no port, since its last colon lies before the bracket.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        std::string_view digits = authority.substr(colon + 1);
        bool numeric = digits.size() <= 5;
        int port = 0;
        for (char c : digits) {
            numeric = numeric && c >= '0' && c <= '9';
            if (numeric) port = port * 10 + (c - '0');
        }
        if (numeric && port <= 65535) {
            parts.port = port;
            authority = authority.substr(0, colon);
        }
    }
    parts.host.assign(authority);

    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.query.assign(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    parts.path = rest.empty() ? SjisString("/") : SjisString(rest);
    return parts;
}

// No scheme is written, so splitHttpUrl reads the result as http. Ports 80 and 0 are left out, and
// a path gets one '/' in front: ("host", 8080, "program/x.php") gives "host:8080/program/x.php".
SjisString buildHttpUrl(std::string_view host, int port, std::string_view path) {
    SjisString url(host);
    if (port != 80 && port != 0) {
        url += ':';
        url += std::to_string(port);
    }
    if (!path.empty()) {
        url += '/';
        url += path;
    }
    return url;
}

// ---------------------------------------------------------------------------------------

struct HttpWorker::State {
    explicit State(ReportFn r) : report(std::move(r)) {}
    ReportFn report;
    // Null when curl_multi_init fails; perform then returns a failed result for every request.
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    // A single slot; an empty url means that nothing waits.
    WorkerRequest pending;  // guarded by mutex
    std::atomic<bool> terminate{false};
    std::atomic<bool> convertEuc{false};
    std::atomic<bool> decodeEntities{true};
    std::atomic<bool> finished{false};
    // The flags and limits are atomics, so the client may set them while the worker reads them;
    // perform reads the limits once, when a request starts.
    std::atomic<long long> idleMs{HttpTimeouts{}.idle.count()};
    std::atomic<long long> totalMs{HttpTimeouts{}.total.count()};
    std::thread thread;
};

HttpWorker::HttpWorker(ReportFn report) : state_(std::make_unique<State>(std::move(report))) {
    initCurlOnce();
    state_->multi = curl_multi_init();
    // state_ is complete before the thread starts, since run reads it at once.
    state_->thread = std::thread([this] { run(); });
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard lock(state_->mutex);
        // terminate is set under the mutex, so the worker cannot test it and then begin waiting
        // just after the notify has gone by.
        state_->terminate = true;
    }
    state_->wake.notify_all();
    if (state_->multi) curl_multi_wakeup(state_->multi);  // cuts a transfer's wait short
    state_->thread.join();
    // The multi handle is cleaned up only after the join, since the thread may still be using it.
    if (state_->multi) curl_multi_cleanup(state_->multi);
}

void HttpWorker::start(WorkerRequest request) {
    {
        std::lock_guard lock(state_->mutex);
        // This overwrites a request the thread has not yet taken, so only the latest one is
        // performed.
        state_->pending = std::move(request);
    }
    state_->wake.notify_one();
}

void HttpWorker::setConvertEuc(bool on) { state_->convertEuc = on; }
bool HttpWorker::convertEuc() const { return state_->convertEuc; }
void HttpWorker::setDecodeEntities(bool on) { state_->decodeEntities = on; }
bool HttpWorker::decodeEntities() const { return state_->decodeEntities; }
bool HttpWorker::finished() const { return state_->finished; }

void HttpWorker::setTimeouts(HttpTimeouts timeouts) {
    state_->idleMs = timeouts.idle.count();
    state_->totalMs = timeouts.total.count();
}

HttpTimeouts HttpWorker::timeouts() const {
    return {std::chrono::milliseconds(state_->idleMs), std::chrono::milliseconds(state_->totalMs)};
}

void HttpWorker::run() {
    // Lowest priority: fetching pages must never compete with the user interface.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    State& s = *state_;
    for (;;) {
        WorkerRequest request;
        {
            std::unique_lock lock(s.mutex);
            // A request with an empty url never wakes the thread.
            s.wake.wait(lock, [&] { return s.terminate || !s.pending.url.empty(); });
            if (s.terminate) break;
            // Taken, not copied: a request handed over meanwhile waits its turn.
            request = std::move(s.pending);
            s.pending = WorkerRequest{};
        }
        HttpResult result = perform(request);
        // After terminate, nothing is reported, not even the failure of the transfer that was cut
        // off.
        if (s.terminate) break;
        if (result.ok) {
            // Only successful bodies are converted, EUC first and entities second; both flags are
            // read at this point, not when the request started.
            if (s.convertEuc) result.resultText = eucToSjis(result.resultText);
            if (s.decodeEntities) result.resultText = decodeBasicEntities(result.resultText);
        }
        s.report(std::move(result));
    }
    s.finished = true;
}

HttpResult HttpWorker::perform(const WorkerRequest& request) {
    HttpResult result;
    if (!state_->multi) {
        result.errorText = "the HTTP library could not be started";
        return result;
    }
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    if (!easy) {
        result.errorText = "the HTTP library could not be started";
        return result;
    }

    UrlParts parts = splitHttpUrl(request.url);
    int port = request.port != 0 ? request.port
               : parts.port != 0 ? parts.port
                                 : defaultPort(parts.scheme);
    // A Get with a query goes out as a form POST to path?query; the query is also the
    // body, so a server reading either place finds the same fields.
    bool post = request.isPost || !request.data.empty();
    SjisString object = parts.path;
    if (!request.isPost && !request.data.empty()) object += "?" + request.data;
    std::string url =
        parts.scheme + "://" + parts.host + ":" + std::to_string(port) + escapeObjectName(object);

    std::unique_ptr<curl_slist, CurlListDeleter> headers;
    if (post) append(headers, kFormHeader);
    append(headers, "Pragma: no-cache");  // always from the server, never a cache
    append(headers, "Cache-Control: no-cache");
    append(headers, "Accept:");  // no accepted types
    // A header with nothing after the colon makes libcurl leave that header out, so no
    // 100-continue wait comes before a body.
    append(headers, "Expect:");

    // libcurl writes its error text here; the transfer ends before perform returns, so the buffer
    // outlives it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::chrono::milliseconds idle(state_->idleMs);
    const std::chrono::milliseconds total(state_->totalMs);
    Transfer transfer;
    transfer.lastData = Clock::now();
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Paths with segments such as "/../" are sent unchanged instead of being collapsed.
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(e, CURLOPT_PROXY, "");  // direct connection, whatever the environment says
    // Timeouts then work without signals, as libcurl needs when it runs outside the main thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A client destroyed while a host name is still being looked up must not wait for
    // the lookup (it can take many seconds); the resolver thread is left to finish alone.
#if LIBCURL_VERSION_NUM >= 0x075700  // 7.87
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    // Up to five redirects are followed, each limited to http and https by the protocol options
    // above.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &noteHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &noteProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    // noteProgress is called only with this switched on.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // The idle limit is kept here rather than with the library's low-speed check: that
    // one averages over a 5 s window, so a sent body counted as progress for seconds
    // and a stalled form post failed only after about 11 s.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(idle.count()));
    // The total limit belongs to libcurl and covers the whole transfer. The connect limit is the
    // idle limit.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
    if (!request.userName.empty() || !request.password.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, request.userName.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Sent whole, with its exact length: bodies hold raw Shift-JIS bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.data.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.data.c_str());
    }

    CURLM* multi = state_->multi;
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        result.errorText = "the HTTP library could not start the request";
        return result;
    }
    CURLcode code = CURLE_OK;
    bool done = false;
    bool idleOut = false;
    const Clock::time_point started = Clock::now();
    for (;;) {
        int running = 0;
        // A failing multi call ends the loop with done still false, and it is reported as a
        // request that could not be performed.
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running == 0) {
            int left = 0;
            // Every queued message is read, but only the DONE message of this handle sets the
            // result code.
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                    code = msg->data.result;
                    done = true;
                }
            }
            break;
        }
        if (state_->terminate) break;
        const Clock::time_point now = Clock::now();
        const auto quiet =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - transfer.lastData);
        // Quiet time counts from the last header, body byte or upload movement, so a transfer that
        // keeps trickling never idles out; only the total limit ends it.
        if (quiet >= idle) {
            idleOut = true;
            break;
        }
        const auto left =
            std::min(idle - quiet,
                     total - std::chrono::duration_cast<std::chrono::milliseconds>(now - started));
        // The poll waits until the nearer limit, but at most 1 s, so terminate and idle are
        // checked often. With idle 10 s, 3 s quiet and 28 s gone of a 30 s total, min(7000, 2000)
        // = 2000 is clamped to 1000. A total that has already passed gives a negative value,
        // clamped to 1 ms.
        const int wait = static_cast<int>(std::clamp<long long>(left.count(), 1, 1000));
        // curl_multi_wakeup from the destructor ends this wait early.
        if (curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK) break;
    }
    long status = 0;
    // The status is read before the handle is removed; it appears only in the empty-page message.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, e);

    // The checks run in order: idle, not finished, libcurl error, empty body. The first that holds
    // gives the error text.
    if (idleOut) {
        result.errorText = "no data for " + secondsText(idle);
    } else if (!done) {
        result.errorText = state_->terminate ? "cancelled" : "the request could not be performed";
    } else if (code != CURLE_OK) {
        // A transfer cut short counts as failed: half a page is not a page.
        result.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        long osError = 0;
        curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osError);
        if (osError != 0)
            result.errorText += " (" + std::string(std::strerror(static_cast<int>(osError))) + ")";
        // appendBody's size check is what produces a write error, so the generic text is replaced.
        if (code == CURLE_WRITE_ERROR) result.errorText = "the page is larger than 64 MB";
        // The connect limit also gives CURLE_OPERATION_TIMEDOUT, so the total limit is named only
        // when nearly all of it (within 50 ms) has passed.
        if (code == CURLE_OPERATION_TIMEDOUT &&
            Clock::now() - started >= total - std::chrono::milliseconds(50))
            result.errorText = "not complete after " + secondsText(total);
    } else if (transfer.body.empty()) {
        // A finished transfer with no bytes counts as failed; the status shows what the server
        // answered.
        result.errorText =
            "the server sent an empty page (HTTP status " + std::to_string(status) + ")";
    } else {
        result.ok = true;
        result.resultText = std::move(transfer.body);
    }
    return result;
}

// ---------------------------------------------------------------------------------------

// The client's lifeline for results still waiting in the dispatcher: touched only on the
// UI thread, cleared when the client is destroyed.
struct HttpClient::Life {
    // Null once the client is destroyed. The worker's report function and every posted closure
    // hold this record, so it outlives the client.
    HttpClient* owner = nullptr;
};

HttpClient::HttpClient(IDispatcher& dispatcher) : life_(std::make_shared<Life>()) {
    life_->owner = this;
    // The dispatcher is captured by reference and used on the worker thread, so it must outlive
    // the client, whose destructor joins that thread.
    worker_ = std::make_unique<HttpWorker>([&dispatcher, life = life_](HttpResult result) {
        dispatcher.post([life, result = std::move(result)] {
            // This runs on the dispatcher's side. A result that arrives after the client is gone
            // finds owner null and is dropped.
            if (life->owner) life->owner->deliver(result);
        });
    });
}

HttpClient::~HttpClient() {
    // stopped_ is set and owner cleared before the join, so no result posted while the thread
    // finishes reaches the client being destroyed.
    stopped_ = true;
    life_->owner = nullptr;
    worker_.reset();  // abandons a transfer in progress and joins the thread
}

void HttpClient::get(int port, const SjisString& host, const SjisString& query,
                     const SjisString& password, const SjisString& user, const SjisString& path) {
    // The password comes before the user, here and in put. A non-empty query goes both into the
    // path and into a form body.
    request(false, port, host, query, password, user, path);
}

void HttpClient::put(int port, const SjisString& host, const SjisString& data,
                     const SjisString& password, const SjisString& user, const SjisString& path) {
    // With isPost set, the data is sent only as the body and is not added to the path.
    request(true, port, host, data, password, user, path);
}

// Nothing here clears stopped_, so every later result is ignored.
void HttpClient::stop() { stopped_ = true; }

void HttpClient::request(bool isPost, int port, const SjisString& host, const SjisString& data,
                         const SjisString& password, const SjisString& user,
                         const SjisString& path) {
    if (auto log = onRequestLog) {
        // The log shows the method, host, path and data under bracketed labels with CRLF line
        // ends; it shows the host and path as given, not the built URL.
        SjisString text = isPost ? "[PUT]\r\n[HOST]\r\n" : "[GET]\r\n[HOST]\r\n";
        text += host + "\r\n[URL]\r\n" + path + "\r\n[INFO]\r\n" + data + "\r\n";
        // The local copy keeps Life alive if the log handler destroys the client, so the check
        // after the call still reads valid memory.
        auto life = life_;
        log(*this, text);
        if (!life->owner) return;  // the handler destroyed the client
    }
    worker_->start(WorkerRequest{.url = buildHttpUrl(host, port, path),
                                 .port = port,
                                 .userName = user,
                                 .password = password,
                                 .data = data,
                                 .isPost = isPost});
}

void HttpClient::deliver(const HttpResult& result) {
    if (stopped_) return;
    // A handler may stop or even destroy the client: check before every further step.
    auto life = life_;
    if (!result.ok) {
        // errorText_ is set before onError, so the handler can read it. Each handler is copied
        // before the call, so a handler that reassigns itself is not destroyed while it runs.
        errorText_ = result.errorText;
        if (auto handler = onError) handler(*this);
        return;
    }
    if (auto onLog = onReceiveLog) {
        onLog(*this, result.resultText);
        // A log handler that stops or destroys the client keeps onReceive from running.
        if (!life->owner || stopped_) return;
    }
    if (auto handler = onReceive) handler(*this, result.resultText);
}
