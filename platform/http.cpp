/*
 * Sends HTTP requests through libcurl's multi interface on one network thread and hands each
 * answer to a dispatcher. A request goes from Send into a list guarded by a mutex, where the
 * network loop picks it up, checks its URL, runs it and turns the result into a response.
 * Ownership of a transfer moves along that path, and its ticket travels on with the callback, so a
 * process-wide counter tells how many answers are still awaited. A completion queue lets another
 * thread run the callbacks, and a wrapping client adds headers by address before it passes
 * requests on.
 */
#include "platform/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <mutex>

namespace platform {

// ---- CompletionQueue ----

void CompletionQueue::Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

size_t CompletionQueue::Drain() {
    // Tasks are swapped out and run without the lock, so a task may call Post without deadlocking;
    // what it posts lands in the emptied queue for the next Drain.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    // The batch is destroyed only when Drain returns, so whatever its tasks captured, such as
    // request tickets, lives until the whole batch has run.
    for (auto& task : batch) task();
    return batch.size();
}

size_t CompletionQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

// ---- Awaited requests ----

namespace {

std::atomic<size_t> g_awaitedRequests{0};

}  // namespace

size_t AwaitedRequests() {
    return g_awaitedRequests.load();
}

std::shared_ptr<const void> AwaitOutsideWork() {
    ++g_awaitedRequests;
    // A shared_ptr runs its deleter even for a null pointer, so the count drops once, when the
    // last copy goes. The ticket itself tests as false, so don't check it as a bool.
    return std::shared_ptr<const void>(nullptr, [](const void*) { --g_awaitedRequests; });
}

// ---- URL policy ----

void HttpGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::signal(SIGPIPE, SIG_IGN);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

namespace {

bool IsLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost") return true;
    // An IPv6 host comes in brackets, as in "[::1]", which inet_pton does not accept.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Gives an empty string when the part is absent. The text belongs to libcurl, so it is copied
// before being freed.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
    std::string result = text;
    curl_free(text);
    return result;
}

}  // namespace

std::string CheckHttpUrl(std::string_view url) {
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed ||
        curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return "not a valid URL";
    const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
    if (scheme == "https") return {};
    if (scheme != "http") return "only http and https are allowed";
    if (!IsLoopbackHost(UrlPart(parsed.get(), CURLUPART_HOST)))
        return "plain http is only allowed to this machine";
    return {};
}

// ---- CurlHttpClient ----

struct CurlHttpClient::Transfer {
    // Must stay alive and unchanged during the transfer, because libcurl reads the body from here
    // without copying it.
    HttpRequest request;
    HttpCallback callback;
    std::shared_ptr<const void> ticket;  ///< an awaited request until its answer is handled
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string received;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first, since it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// Stops a transfer whose answer outgrows the request's cap, before it fills the memory.
size_t CurlHttpClient::Receive(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const size_t cap = t->request.maxResponseBytes;
    // An answer of exactly the cap passes. With a cap of 10 and 8 bytes held, a chunk of 2 is kept
    // and a chunk of 3 stops the transfer.
    if (cap && t->received.size() + bytes > cap) {
        t->tooLarge = true;
        // Taking fewer bytes than offered makes libcurl fail the transfer; tooLarge lets
        // FinishTransfers give the real reason.
        return 0;
    }
    t->received.append(data, bytes);
    return bytes;
}

namespace {

long Milliseconds(double seconds) {
    // At least 1, because libcurl reads 0 as "no limit" or "use the default": 0.0004 s rounds to 0
    // and becomes 1 ms.
    return std::max(1L, std::lround(seconds * 1000));
}

}  // namespace

CurlHttpClient::CurlHttpClient(Dispatcher dispatch) : dispatch_(std::move(dispatch)) {
    HttpGlobalInit();
    multi_ = curl_multi_init();
    // Started last, as Run uses multi_ at once.
    thread_ = std::thread([this] { Run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    // After the join this thread alone touches running_. Handles leave the multi before they are
    // freed, and the multi is cleaned up last.
    for (auto& t : running_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    running_.clear();
    incoming_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Send(HttpRequest request, HttpCallback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    // Taken on the caller's thread, so the request already counts as awaited when Send returns.
    if (!transfer->request.background) transfer->ticket = AwaitOutsideWork();
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
        ++inFlight_;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

size_t CurlHttpClient::InFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void CurlHttpClient::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            fresh.swap(incoming_);
        }
        for (auto& t : fresh) StartTransfer(std::move(t));
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        FinishTransfers();
        // Sleeps for up to a second unless there is network activity or a wakeup. A wakeup sent
        // before the poll begins makes it return at once, so a Send after the swap above is not
        // left waiting.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

void CurlHttpClient::StartTransfer(std::unique_ptr<Transfer> t) {
    if (std::string why = CheckHttpUrl(t->request.url); !why.empty()) {
        // A refused URL is answered through the dispatcher like any other result, never from
        // inside Send.
        Complete(std::move(t), {HttpResponse::Outcome::NetworkError, 0, {}, why});
        return;
    }
    CURL* easy = t->easy = curl_easy_init();
    const HttpRequest& r = t->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect target would not have gone through CheckHttpUrl; a 3xx answer is reported as an
    // HttpError instead.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(r.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    // Lets FinishTransfers get from the easy handle back to its Transfer. The pointer holds while
    // the unique_ptr moves, as the object itself stays put.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    switch (r.method) {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Delete:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
        case HttpMethod::Put:
            // Only the verb differs from Post; the body is set up the same way below.
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            [[fallthrough]];
        case HttpMethod::Post:
            // The explicit size lets a body contain NUL bytes, which would otherwise end it early.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
            break;
    }
    // No "Expect: 100-continue" round trip before a body.
    t->headers = curl_slist_append(t->headers, "Expect:");
    bool namesContentType = false;
    for (const auto& [name, value] : r.headers) {
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        namesContentType = namesContentType || EqualsIgnoringCase(name, "Content-Type");
    }
    // A body goes raw: without this, libcurl would label it a submitted form.
    if (!namesContentType && (r.method == HttpMethod::Post || r.method == HttpMethod::Put))
        t->headers = curl_slist_append(t->headers, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        Complete(std::move(t),
                 {HttpResponse::Outcome::NetworkError, 0, {}, "the transfer could not be started"});
        return;
    }
    running_.push_back(std::move(t));
}

void CurlHttpClient::FinishTransfers() {
    auto* multi = static_cast<CURLM*>(multi_);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Read before the handle is removed, because removal invalidates msg.
        const CURLcode code = msg->data.result;
        curl_multi_remove_handle(multi, msg->easy_handle);
        auto it = std::find_if(running_.begin(), running_.end(),
                               [raw](const auto& t) { return t.get() == raw; });
        if (it == running_.end()) continue;
        std::unique_ptr<Transfer> t = std::move(*it);
        running_.erase(it);

        HttpResponse response;
        if (code != CURLE_OK) {
            response.error = t->tooLarge
                                 ? "the answer is larger than " +
                                       std::to_string(t->request.maxResponseBytes) + " bytes"
                             : t->errorText[0] ? t->errorText
                                               : curl_easy_strerror(code);
            long requestBytes = 0;
            curl_easy_getinfo(t->easy, CURLINFO_REQUEST_SIZE, &requestBytes);
            // Any request bytes sent mean the server may have acted, even if the answer was then
            // cut off or timed out.
            response.requestSent = requestBytes > 0;
        } else {
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
            response.body = std::move(t->received);
            if (response.status >= 200 && response.status < 300) {
                response.outcome = HttpResponse::Outcome::Success;
            } else {
                response.outcome = HttpResponse::Outcome::HttpError;
                response.error = "HTTP status " + std::to_string(response.status);
            }
        }
        Complete(std::move(t), std::move(response));
    }
}

// Called on the network thread. The lock is released before dispatching, so a dispatcher that runs
// the callback at once can still call Send. InFlight drops here, while the ticket lasts until the
// task is destroyed.
void CurlHttpClient::Complete(std::unique_ptr<Transfer> t, HttpResponse response) {
    {
        std::lock_guard lock(mutex_);
        --inFlight_;
    }
    // The ticket goes with the answer: the request is awaited until its callback has run
    // (or the dispatcher dropped it), wherever the dispatcher runs it.
    dispatch_([callback = std::move(t->callback), response = std::move(response),
               ticket = std::move(t->ticket)] {
        if (callback) callback(response);
    });
}

bool IsUnderUrl(std::string_view url, std::string_view baseUrl) {
    if (baseUrl.empty() || !url.starts_with(baseUrl)) return false;
    if (url.size() == baseUrl.size() || baseUrl.back() == '/') return true;
    const char next = url[baseUrl.size()];
    return next == '/' || next == '?' || next == '#';
}

void HeaderAddingHttpClient::AddHeaderFor(std::string baseUrl, std::string name,
                                          std::string value) {
    std::lock_guard lock(mutex_);
    rules_.push_back({std::move(baseUrl), std::move(name), std::move(value)});
}

void HeaderAddingHttpClient::Send(HttpRequest request, HttpCallback callback) {
    {
        std::lock_guard lock(mutex_);
        // Every matching rule adds its header, so two rules with the same name send it twice. The
        // lock is released before the inner client is called.
        for (const auto& rule : rules_) {
            if (IsUnderUrl(request.url, rule.baseUrl))
                request.headers.emplace_back(rule.name, rule.value);
        }
    }
    inner_->Send(std::move(request), std::move(callback));
}

}  // namespace platform
