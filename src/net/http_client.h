#pragma once
// The program's one HTTP client. Each guide reader, discoverer and recorder client owns
// one: it carries one request at a time on a private worker thread and hands the page
// back on the UI thread through the dispatcher, so callers parse on the UI thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "base/text_encoding.h"

// An address taken apart: "http://host:8080/dir/page.htm?a=1#top".
struct UrlParts {
    std::string scheme;  // "http" when the address has none
    SjisString host;     // host name, without user or port
    int port = 0;        // the explicit port, 0 when the address has none
    SjisString path;     // "/" and the path, as written; "/" when empty
    SjisString query;    // after "?", without the fragment
};

// Splits an address; never fails (a malformed address gives odd parts, and the
// request then fails to connect).
UrlParts splitHttpUrl(std::string_view url);

// The request address: host, ":" + port when the port is neither 80 nor 0, and
// "/" + path when the path is not empty.
SjisString buildHttpUrl(std::string_view host, int port, std::string_view path);

// One request as the worker performs it.
struct WorkerRequest {
    SjisString url;  // empty: no work
    int port = 0;    // 0: the port of Url, or its scheme's default
    SjisString userName;
    SjisString password;
    SjisString data;  // the query of a Get, the form body of a Put
    bool isPost = false;
};

// What the worker reports, after the page has been processed.
struct HttpResult {
    bool ok = false;
    SjisString resultText;  // the processed body
    std::string errorText;  // why it failed (for diagnostics; not shown to users)
};

// How long a request may take. Connecting counts as time without data.
struct HttpTimeouts {
    std::chrono::milliseconds idle{5000};    // fails after this long without any byte moving
    std::chrono::milliseconds total{30000};  // fails after this long in all
};

// The worker thread. Idle until Start hands it a request; reports each outcome through
// the callback on its own thread. Runs at the lowest priority.
class HttpWorker final {
public:
    using ReportFn = std::function<void(HttpResult result)>;
    explicit HttpWorker(ReportFn report);
    // Terminates: a transfer in progress is abandoned at once and nothing more is reported.
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Hands over a request and wakes the thread. A request handed over while another
    // is in flight is performed after it.
    void start(WorkerRequest request);
    void setConvertEuc(bool on);
    bool convertEuc() const;
    // Applies from the next request on.
    void setTimeouts(HttpTimeouts timeouts);
    HttpTimeouts timeouts() const;
    void setDecodeEntities(bool on);
    bool decodeEntities() const;
    // True once the thread's loop has ended.
    bool finished() const;

private:
    struct State;
    void run();
    HttpResult perform(const WorkerRequest& request);
    std::unique_ptr<State> state_;
};

class HttpClient final {
public:
    // Events are raised on the thread that runs `dispatcher`'s work (the UI thread);
    // the client must be created, used and destroyed on that thread.
    explicit HttpClient(IDispatcher& dispatcher);
    // Never waits for a transfer; no event is raised afterwards.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request and returns at once. With a query the request is a form POST to
    // path + "?" + query; without one a plain GET.
    void get(int port, const SjisString& host, const SjisString& query, const SjisString& password,
             const SjisString& user, const SjisString& path);
    // Starts a form POST of `data` to path.
    void put(int port, const SjisString& host, const SjisString& data, const SjisString& password,
             const SjisString& user, const SjisString& path);
    // From now on, results and errors are dropped without an event.
    void stop();
    bool stopped() const { return stopped_; }

    // Convert EUC-JP pages to Shift-JIS on arrival (the guide sites' pages).
    void setConvertEuc(bool on) { worker_->setConvertEuc(on); }
    bool convertEuc() const { return worker_->convertEuc(); }
    // Shorter limits let tests see a time-out quickly.
    void setTimeouts(HttpTimeouts timeouts) { worker_->setTimeouts(timeouts); }
    HttpTimeouts timeouts() const { return worker_->timeouts(); }
    // Decode "&lt;", "&gt;" and "&amp;" on arrival (on at creation). Off for callers that
    // find their markers on the page as it came and decode each field they cut out once.
    void setDecodeEntities(bool on) { worker_->setDecodeEntities(on); }
    bool decodeEntities() const { return worker_->decodeEntities(); }

    // Why the last onError was raised.
    const std::string& errorText() const { return errorText_; }

    std::function<void(HttpClient& sender, const SjisString& text)> onReceive;
    std::function<void(HttpClient& sender)> onError;
    // The same processed body, raised just before onReceive (debug logging).
    std::function<void(HttpClient& sender, const SjisString& text)> onReceiveLog;
    // A description of each request, raised inside Get and Put.
    std::function<void(HttpClient& sender, const SjisString& text)> onRequestLog;

private:
    struct Life;
    void request(bool isPost, int port, const SjisString& host, const SjisString& data,
                 const SjisString& password, const SjisString& user, const SjisString& path);
    void deliver(const HttpResult& result);

    std::shared_ptr<Life> life_;  // outlives the client while results are in the post
    bool stopped_ = false;
    std::string errorText_;
    std::unique_ptr<HttpWorker> worker_;
};
