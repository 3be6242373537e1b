#pragma once
// The program's one HTTP client. Each guide reader, discoverer and recorder client owns
// one: it carries one request at a time on a private worker thread and hands the page
// back on the UI thread through the dispatcher, so callers parse on the UI thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "base/text_encoding.h"

// An address taken apart: "http://host:8080/dir/page.htm?a=1#top".
struct THttpUrlParts {
    std::string Scheme;  // "http" when the address has none
    SjisString Host;     // host name, without user or port
    int Port = 0;        // the explicit port, 0 when the address has none
    SjisString Path;     // "/" and the path, as written; "/" when empty
    SjisString Query;    // after "?", without the fragment
};

// Splits an address; never fails (a malformed address gives odd parts, and the
// request then fails to connect).
THttpUrlParts SplitHttpUrl(std::string_view url);

// The request address: host, ":" + port when the port is neither 80 nor 0, and
// "/" + path when the path is not empty.
SjisString BuildHttpUrl(std::string_view host, int port, std::string_view path);

// One request as the worker performs it.
struct THttpRequest {
    SjisString Url;  // empty: no work
    int Port = 0;    // 0: the port of Url, or its scheme's default
    SjisString UserName;
    SjisString Password;
    SjisString Data;  // the query of a Get, the form body of a Put
    bool IsPost = false;
};

// What the worker reports, after the page has been processed.
struct THttpResult {
    bool Ok = false;
    SjisString ResultText;  // the processed body
    std::string ErrorText;  // why it failed (for diagnostics; not shown to users)
};

// The worker thread. Idle until Start hands it a request; reports each outcome through
// the callback on its own thread. Runs at the lowest priority.
class THttpThreadGet final {
public:
    using ReportFn = std::function<void(THttpResult result)>;
    explicit THttpThreadGet(ReportFn report);
    // Terminates: a transfer in progress is abandoned at once and nothing more is reported.
    ~THttpThreadGet();
    THttpThreadGet(const THttpThreadGet&) = delete;
    THttpThreadGet& operator=(const THttpThreadGet&) = delete;

    // Hands over a request and wakes the thread. A request handed over while another
    // is in flight is performed after it.
    void Start(THttpRequest request);
    void SetConvertEuc(bool on);
    bool ConvertEuc() const;
    // True once the thread's loop has ended.
    bool Finished() const;

private:
    struct State;
    void Run();
    THttpResult Perform(const THttpRequest& request);
    std::unique_ptr<State> state_;
};

class THttpGetPutV final {
public:
    // Events are raised on the thread that runs `dispatcher`'s work (the UI thread);
    // the client must be created, used and destroyed on that thread.
    explicit THttpGetPutV(IDispatcher& dispatcher);
    // Never waits for a transfer; no event is raised afterwards.
    ~THttpGetPutV();
    THttpGetPutV(const THttpGetPutV&) = delete;
    THttpGetPutV& operator=(const THttpGetPutV&) = delete;

    // Starts a request and returns at once. With a query the request is a form POST to
    // path + "?" + query; without one a plain GET.
    void Get(int port, const SjisString& host, const SjisString& query, const SjisString& password,
             const SjisString& user, const SjisString& path);
    // Starts a form POST of `data` to path.
    void Put(int port, const SjisString& host, const SjisString& data, const SjisString& password,
             const SjisString& user, const SjisString& path);
    // From now on, results and errors are dropped without an event.
    void Stop();
    bool Stopped() const { return stopped_; }

    // Convert EUC-JP pages to Shift-JIS on arrival (the guide sites' pages).
    void SetConvertEuc(bool on) { worker_->SetConvertEuc(on); }
    bool ConvertEuc() const { return worker_->ConvertEuc(); }

    // Why the last OnError was raised.
    const std::string& ErrorText() const { return errorText_; }

    std::function<void(THttpGetPutV& sender, const SjisString& text)> OnReceive;
    std::function<void(THttpGetPutV& sender)> OnError;
    // The same processed body, raised just before OnReceive (debug logging).
    std::function<void(THttpGetPutV& sender, const SjisString& text)> OnReceiveLog;
    // A description of each request, raised inside Get and Put.
    std::function<void(THttpGetPutV& sender, const SjisString& text)> OnRequestLog;

private:
    struct Life;
    void Request(bool isPost, int port, const SjisString& host, const SjisString& data,
                 const SjisString& password, const SjisString& user, const SjisString& path);
    void Deliver(const THttpResult& result);

    std::shared_ptr<Life> life_;  // outlives the client while results are in the post
    bool stopped_ = false;
    std::string errorText_;
    std::unique_ptr<THttpThreadGet> worker_;
};
