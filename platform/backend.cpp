#include "platform/backend.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>

#include "platform/files.h"
#include "platform/json.h"

namespace platform {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableOther:
            break;
    }
    return "UnavailableOther";
}

DatabaseReference DatabaseReference::Child(std::string key) const {
    DatabaseReference child = *this;
    child.keys.push_back(std::move(key));
    return child;
}

std::string DatabaseReference::Path() const {
    std::string path;
    for (const auto& key : keys) path += (path.empty() ? "" : "/") + key;
    return path;
}

// ---- Worker: the one thread every completion runs on ----

class RestBackend::Worker {
public:
    Worker() : thread_([this] { Run(); }) {}
    ~Worker() { Stop(); }

    void Post(std::function<void()> task, double delaySeconds = 0) {
        const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(delaySeconds));
        {
            std::lock_guard lock(mutex_);
            tasks_.emplace(std::make_pair(due, ++order_), std::move(task));
        }
        wake_.notify_one();
    }
    /// Joins the thread; tasks not yet run are dropped.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        tasks_.clear();
    }

private:
    using Clock = std::chrono::steady_clock;
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (tasks_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = tasks_.begin();
            if (first->first.first > Clock::now()) {
                wake_.wait_until(lock, first->first.first);
                continue;
            }
            auto task = std::move(first->second);
            tasks_.erase(first);
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> tasks_;
    uint64_t order_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

struct RestBackend::PushState {
    TokenHandler onToken;
    MessageHandler onMessage;
    bool registering = false;
    std::string token;
    std::set<std::string> topics;
    std::set<std::string> subscribed;
    int64_t lastSeq = 0;
};

namespace {

constexpr const char* kUserFile = "backendUser.json";
constexpr const char* kPushSender = "push";

// The realtime database's own key rules, so a bad key fails here with a clear reason.
bool IsValidKey(const std::string& key) {
    if (key.empty()) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' ||
            c == '/')
            return false;
    }
    return true;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The reason of a failed request, with the server's own message when it sent one.
std::string Failure(const HttpResponse& r) {
    if (!r.IsHttpError()) return r.error;
    const Json body = Json::parse(r.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return r.error + ": " + body["error"].get<std::string>();
    return r.error;
}

std::optional<std::string> LoadUser(const std::filesystem::path& folder) {
    if (folder.empty()) return std::nullopt;
    const auto text = ReadFile(folder / kUserFile);
    const Json j = text ? Json::parse(*text, nullptr, false) : Json();
    if (!j.is_object() || !j.contains("userId") || !j["userId"].is_string()) return std::nullopt;
    return j["userId"].get<std::string>();
}

}  // namespace

RestBackend::RestBackend(RestBackendSettings settings)
    : settings_(std::move(settings)),
      userId_(LoadUser(settings_.dataFolder)),
      worker_(std::make_unique<Worker>()),
      push_(std::make_unique<PushState>()) {
    http_ = std::make_unique<CurlHttpClient>(
        [worker = worker_.get()](std::function<void()> task) { worker->Post(std::move(task)); });
}

RestBackend::~RestBackend() {
    worker_->Stop();  // nothing runs any more: answers still arriving are only queued
    http_.reset();
}

HttpRequest RestBackend::Request(HttpMethod method, std::string url, std::string body) const {
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.body = std::move(body);
    request.connectTimeoutSeconds = settings_.connectTimeoutSeconds;
    request.timeoutSeconds = settings_.requestTimeoutSeconds;
    if (method != HttpMethod::Get) request.headers.emplace_back("Content-Type", "application/json");
    return request;
}

void RestBackend::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    HttpGlobalInit();
    const bool tls = (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_SSL) != 0;
    const bool usable = !settings_.serviceUrl.empty() && CheckHttpUrl(settings_.serviceUrl).empty();
    const DependencyStatus status = !tls      ? DependencyStatus::UnavailableMissing
                                    : !usable ? DependencyStatus::UnavailableInvalid
                                              : DependencyStatus::Available;
    worker_->Post([done = std::move(done), status] {
        if (done) done(status);
    });
}

void RestBackend::SetDatabaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    std::lock_guard lock(mutex_);
    databaseUrl_ = std::move(url);
}

std::optional<std::string> RestBackend::CurrentUserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

void RestBackend::SignInAnonymously(std::function<void(const SignInResult&)> done) {
    auto request = Request(HttpMethod::Post, settings_.serviceUrl + "/v1/accounts:signUp",
                           R"({"returnSecureToken":true})");
    http_->Send(std::move(request), [this, done = std::move(done)](const HttpResponse& r) {
        SignInResult result;
        const Json body = r.Ok() ? Json::parse(r.body, nullptr, false) : Json();
        if (!r.Ok()) {
            result.error = Failure(r);
        } else if (!body.is_object() || !body.contains("localId") || !body["localId"].is_string()) {
            result.error = "the sign-in answer names no user";
        } else {
            result.status = SignInResult::Status::Success;
            result.userId = body["localId"].get<std::string>();
            {
                std::lock_guard lock(mutex_);
                userId_ = result.userId;
            }
            // Only the user id is kept; the session token stays in memory with the server.
            if (!settings_.dataFolder.empty()) {
                EnsureFolder(settings_.dataFolder);
                AtomicWriteFile(settings_.dataFolder / kUserFile,
                                Json{{"userId", result.userId}}.dump());
            }
        }
        if (done) done(result);
    });
}

void RestBackend::GetValue(const DatabaseReference& at,
                           std::function<void(const DatabaseResult&)> done) {
    Database(HttpMethod::Get, at, {}, std::move(done));
}

void RestBackend::SetRawJsonValue(const DatabaseReference& at, std::string json,
                                  std::function<void(const DatabaseResult&)> done) {
    Database(HttpMethod::Put, at, std::move(json), std::move(done));
}

void RestBackend::Database(HttpMethod method, const DatabaseReference& at, std::string body,
                           std::function<void(const DatabaseResult&)> done) {
    auto fail = [&](std::string why) {
        worker_->Post([done = std::move(done), why = std::move(why)] {
            if (done) done({false, false, {}, why});
        });
    };
    std::string url;
    {
        std::lock_guard lock(mutex_);
        url = databaseUrl_;
    }
    if (url.empty()) return fail("no database URL is set");
    for (const auto& key : at.keys) {
        if (!IsValidKey(key)) return fail("\"" + key + "\" cannot be a database key");
        url.append(1, '/').append(PercentEncode(key));
    }
    url += at.keys.empty() ? "/.json" : ".json";
    http_->Send(Request(method, std::move(url), std::move(body)),
                [done = std::move(done)](const HttpResponse& r) {
                    DatabaseResult result;
                    if (!r.Ok()) {
                        result.error = Failure(r);
                    } else if (Json::parse(r.body, nullptr, false).is_discarded()) {
                        result.error = "the answer is not JSON";
                    } else {
                        result.ok = true;
                        result.json = r.body;
                    }
                    if (done) done(result);
                });
}

void RestBackend::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    analyticsEnabled_ = enabled;
}

void RestBackend::LogEvent(std::string name, PushData params) {
    std::string client;
    {
        std::lock_guard lock(mutex_);
        if (!analyticsEnabled_) return;
        client = userId_.value_or("anonymous");
    }
    Json event = {{"name", std::move(name)}, {"params", Json::object()}};
    for (auto& [key, value] : params) event["params"][key] = std::move(value);
    const Json body = {{"client_id", client}, {"events", Json::array({event})}};
    // Analytics is best effort: a lost event is not worth a retry or a log line.
    http_->Send(Request(HttpMethod::Post, settings_.serviceUrl + "/mp/collect", body.dump()),
                nullptr);
}

// ---- Push, every step on the worker thread ----

void RestBackend::SetPushHandlers(TokenHandler onToken, MessageHandler onMessage) {
    worker_->Post([this, onToken = std::move(onToken), onMessage = std::move(onMessage)] {
        push_->onToken = onToken;
        push_->onMessage = onMessage;
        const bool wanted = push_->onToken || push_->onMessage;
        if (wanted && push_->token.empty() && !push_->registering) RegisterDevice();
    });
}

void RestBackend::SubscribeTopic(std::string topic) {
    worker_->Post([this, topic = std::move(topic)] {
        push_->topics.insert(topic);
        SendSubscriptions();
    });
}

void RestBackend::RetryLater(std::function<void()> step) {
    worker_->Post(std::move(step), settings_.pushRetrySeconds);
}

void RestBackend::RegisterDevice() {
    push_->registering = true;
    http_->Send(
        Request(HttpMethod::Post, settings_.serviceUrl + "/push/register", "{}"),
        [this](const HttpResponse& r) {
            const Json body = r.Ok() ? Json::parse(r.body, nullptr, false) : Json();
            if (!body.is_object() || !body.contains("token") || !body["token"].is_string()) {
                return RetryLater([this] { RegisterDevice(); });
            }
            push_->registering = false;
            push_->token = body["token"].get<std::string>();
            if (push_->onToken) push_->onToken(kPushSender, push_->token);
            SendSubscriptions();
            Poll();
        });
}

void RestBackend::SendSubscriptions() {
    if (push_->token.empty()) return;
    for (const auto& topic : push_->topics) {
        if (!push_->subscribed.insert(topic).second) continue;
        const Json body = {{"token", push_->token}, {"topic", topic}};
        http_->Send(
            Request(HttpMethod::Post, settings_.serviceUrl + "/push/subscribe", body.dump()),
            [this, topic](const HttpResponse& r) {
                if (r.Ok()) return;
                push_->subscribed.erase(topic);
                RetryLater([this] { SendSubscriptions(); });
            });
    }
}

void RestBackend::Poll() {
    auto request = Request(
        HttpMethod::Get, settings_.serviceUrl + "/push/poll?token=" + PercentEncode(push_->token) +
                             "&after=" + std::to_string(push_->lastSeq) +
                             "&wait=" + std::to_string(settings_.pushWaitSeconds));
    request.timeoutSeconds = settings_.pushWaitSeconds + settings_.requestTimeoutSeconds;
    http_->Send(std::move(request), [this](const HttpResponse& r) {
        const Json body = r.Ok() ? Json::parse(r.body, nullptr, false) : Json();
        if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array()) {
            return RetryLater([this] { Poll(); });
        }
        for (const auto& m : body["messages"]) {
            if (!m.is_object() || !m.value("seq", Json(0)).is_number_integer()) continue;
            push_->lastSeq = std::max(push_->lastSeq, m["seq"].get<int64_t>());
            PushMessage message;
            message.from = m.value("from", std::string());
            if (m.contains("data") && m["data"].is_object()) {
                for (const auto& [key, value] : m["data"].items())
                    message.data.emplace_back(
                        key, value.is_string() ? value.get<std::string>() : value.dump());
            }
            if (push_->onMessage) push_->onMessage(kPushSender, message);
        }
        Poll();
    });
}

}  // namespace platform
