#pragma once
// HTTP client. A request never blocks the caller: transfers run on a network thread, and
// each callback is handed to a dispatcher (by default a CompletionQueue that the main loop
// drains once per frame), so it runs exactly once, on the thread that drains it.
//
// Only https:// is allowed, except plain http:// to a loopback host (the local stand-ins).
// TLS certificates and host names are always verified. Redirects are not followed.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

enum class HttpMethod { Get, Post, Put, Delete };

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

inline constexpr size_t kMaxResponseBytes = 4 << 20;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;                   ///< sent as is for Post and Put
    double connectTimeoutSeconds = 10;  ///< to set up the connection (and TLS)
    double timeoutSeconds = 30;         ///< for the whole transfer
    /// A longer answer is cut off as a network error (no server of the game's answers more);
    /// 0: no limit.
    size_t maxResponseBytes = kMaxResponseBytes;
    /// Nobody waits on its answer (a long poll listening for pushes): it does not count
    /// among the AwaitedRequests.
    bool background = false;
};

struct HttpResponse {
    enum class Outcome {
        Success,       ///< a 2xx answer
        HttpError,     ///< the server answered with another status
        NetworkError,  ///< no answer: refused, unreachable, timed out, dropped, or not allowed
    };
    Outcome outcome = Outcome::NetworkError;
    long status = 0;    ///< the HTTP status; 0 for a network error
    std::string body;   ///< the answer's body (also for HTTP errors)
    std::string error;  ///< what went wrong, for logs; empty on success
    /// A network error after the request had gone out (a time-out or a connection dropped
    /// while waiting for the answer): the server may have acted on it. False when it never
    /// left (refused, unreachable, not allowed).
    bool requestSent = false;

    bool Ok() const { return outcome == Outcome::Success; }
    bool IsHttpError() const { return outcome == Outcome::HttpError; }
    bool IsNetworkError() const { return outcome == Outcome::NetworkError; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

/// What the game calls. Implementations call back exactly once per request.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void Send(HttpRequest request, HttpCallback callback) = 0;
};

/// Tasks posted from any thread, run by whoever drains the queue (the main loop).
class CompletionQueue {
public:
    void Post(std::function<void()> task);
    /// Runs every task posted so far, in order; returns how many ran. Tasks posted while
    /// draining wait for the next call.
    size_t Drain();
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

/// Runs a task somewhere else: CompletionQueue::Post, a worker thread's queue, ...
using Dispatcher = std::function<void(std::function<void()>)>;

/// Requests sent by any client of this process, other than background ones, whose answers
/// have not been handled yet (or dropped). While there are any, the game waits on time that
/// runs outside it: a fast run then keeps its frames to the wall clock (app/frame_pacer.h).
size_t AwaitedRequests();

/// Counts as one awaited request for as long as the returned ticket lives: for outside work
/// the game waits on that goes through no client of its own (the partner app's stand-in
/// linking the phone while the game is away).
std::shared_ptr<const void> AwaitOutsideWork();

/// Initialises libcurl once per process and ignores SIGPIPE (a peer that closes a socket
/// must not kill the game). Call before any thread starts; the client calls it too.
void HttpGlobalInit();

/// Why `url` may not be requested, or empty when it may.
std::string CheckHttpUrl(std::string_view url);

/// Adds headers to the requests sent to one address, then hands them on: how the game
/// sends the per-run token of the stand-ins it starts itself. Safe from any thread.
class HeaderAddingHttpClient : public HttpClient {
public:
    explicit HeaderAddingHttpClient(std::unique_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
    /// Requests to `baseUrl` or under it ("<baseUrl>/...", "<baseUrl>?...") get the header.
    void AddHeaderFor(std::string baseUrl, std::string name, std::string value);
    void Send(HttpRequest request, HttpCallback callback) override;

private:
    struct Rule {
        std::string baseUrl, name, value;
    };
    std::unique_ptr<HttpClient> inner_;
    std::mutex mutex_;
    std::vector<Rule> rules_;
};

/// Whether `url` is `baseUrl` or lies under it.
bool IsUnderUrl(std::string_view url, std::string_view baseUrl);

/// libcurl's multi interface on a network thread of its own.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(Dispatcher dispatch);
    /// Stops the network thread; requests still in flight are dropped without a callback.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Send(HttpRequest request, HttpCallback callback) override;
    /// Requests sent and not yet answered.
    size_t InFlight() const;

private:
    struct Transfer;
    void Run();
    void StartTransfer(std::unique_ptr<Transfer> transfer);
    void FinishTransfers();
    void Complete(std::unique_ptr<Transfer> transfer, HttpResponse response);
    static size_t Receive(char* data, size_t size, size_t count, void* user);

    Dispatcher dispatch_;
    void* multi_ = nullptr;  // CURLM*
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    size_t inFlight_ = 0;
    bool stop_ = false;
    std::vector<std::unique_ptr<Transfer>> running_;  // network thread only
    std::thread thread_;
};

}  // namespace platform
