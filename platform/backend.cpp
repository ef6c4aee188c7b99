/*
 * Carries sign-in, a JSON database, analytics events and push messages over HTTP. Public calls
 * build a request and return; answers come back as tasks on one worker thread, where the callers'
 * handlers run too. Session and database state is shared between threads under mutex_, while push
 * state is touched on the worker alone and needs no lock. Writes and events made during a first
 * sign-in are parked until it ends, and database requests to the same URL go out one at a time.
 * Push runs as a chain: register, subscribe, then poll again after each answer.
 */
#include "platform/backend.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>

#include "engine/log.h"
#include "platform/files.h"
#include "platform/json.h"

namespace platform {

// There is no default case, so a compiler can warn about a status added later; a value outside the
// enum falls through to "UnavailableOther".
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

// Works on a copy, so one parent reference can serve for many children.
DatabaseReference DatabaseReference::Child(std::string key) const {
    DatabaseReference child = *this;
    child.keys.push_back(std::move(key));
    return child;
}

// Keys "a" and "b" give "a/b"; a reference without keys gives an empty path.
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
        // A task due now is an answer on its way to the game: awaited until it has run. A
        // delayed one is a retry on a timer, which nothing waits on.
        if (delaySeconds <= 0)
            task = [task = std::move(task), awaited = AwaitOutsideWork()] { task(); };
        // A duration in fractional seconds does not convert to clock ticks implicitly, hence the
        // cast.
        const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(delaySeconds));
        {
            std::lock_guard lock(mutex_);
            tasks_.emplace(std::make_pair(due, ++order_), std::move(task));
        }
        // Wakes the thread even while it sleeps towards a later task, so that one due sooner is
        // picked up in time.
        wake_.notify_one();
    }
    /// Joins the thread; tasks not yet run are dropped.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        // The check lets Stop() run twice, as it does when ~RestBackend calls it before ~Worker.
        // It must not be called from a task, since a thread cannot join itself.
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
                // Does not run the task on waking: the loop looks again, because an earlier task
                // may have been posted or a stop requested meanwhile.
                wake_.wait_until(lock, first->first.first);
                continue;
            }
            // Taken out of the map before the lock is released, since a task may post others and
            // change the map while it runs.
            auto task = std::move(first->second);
            tasks_.erase(first);
            // Tasks run unlocked; one that calls Post() would otherwise deadlock on mutex_.
            lock.unlock();
            // Nothing may escape this thread: an exception here would end the game.
            try {
                task();
            } catch (const std::exception& e) {
                engine::Log::Error("Backend: a completion failed: {}", e.what());
            } catch (...) {
                engine::Log::Error("Backend: a completion failed");
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    // Ordered by due time, then by posting order, so tasks due at the same instant run in the
    // order they were posted and none overwrites another.
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> tasks_;
    uint64_t order_ = 0;
    bool stop_ = false;
    // Declared last so that the mutex, the condition variable and the map exist before Run()
    // starts using them.
    std::thread thread_;
};

// Read and written on the worker thread only. Code on other threads reaches it by posting a task.
struct RestBackend::PushState {
    TokenHandler onToken;
    MessageHandler onMessage;
    // Stays true through failed attempts and their retries, so setting handlers again meanwhile
    // starts no second registration.
    bool registering = false;
    std::string token;
    // Every topic asked for, kept across registrations; `subscribed` holds those already sent for
    // the current token.
    std::set<std::string> topics;
    std::set<std::string> subscribed;
    // The highest sequence number seen; each poll asks for messages after it.
    int64_t lastSeq = 0;
    double backoffSeconds = 0;  ///< pause before the next poll; grows while polls bring nothing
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
    // The unsigned type matters twice: isalnum is undefined for negative values, and the shift
    // below must yield an index from 0 to 15. Text is encoded byte by byte, so "a b" becomes
    // "a%20b" and the byte 0xC3 becomes "%C3". A '.' is encoded as well.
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
    const auto body = ParseJson(r.body);
    if (const auto message = body ? StringAt(*body, "error") : std::nullopt)
        return r.error + ": " + *message;
    return r.error;
}

struct SignedInUser {
    std::string userId;
    std::string idToken;
};

// The user signed in on an earlier run. One kept without its token (an earlier version kept
// only the id) cannot write, so it counts as none and the next start signs in again.
std::optional<SignedInUser> LoadUser(const std::filesystem::path& folder) {
    if (folder.empty()) return std::nullopt;
    const auto text = ReadFile(folder / kUserFile);
    const auto j = text ? ParseJson(*text) : std::nullopt;
    const auto userId = j ? StringAt(*j, "userId") : std::nullopt;
    const auto idToken = j ? StringAt(*j, "idToken") : std::nullopt;
    if (!userId || !idToken || idToken->empty()) return std::nullopt;
    return SignedInUser{*userId, *idToken};
}

}  // namespace

// The worker is created before the HTTP client, whose callback keeps a bare pointer to it. A user
// found on disk is in place before any request can be built.
RestBackend::RestBackend(RestBackendSettings settings)
    : settings_(std::move(settings)),
      worker_(std::make_unique<Worker>()),
      push_(std::make_unique<PushState>()) {
    if (auto user = LoadUser(settings_.dataFolder)) {
        userId_ = std::move(user->userId);
        idToken_ = std::move(user->idToken);
    }
    http_ = std::make_unique<CurlHttpClient>(
        [worker = worker_.get()](std::function<void()> task) { worker->Post(std::move(task)); });
}

// The order matters. Handlers capture `this`, so the worker must stop before any member goes away;
// the client goes next, while the worker object that it still posts to exists.
RestBackend::~RestBackend() {
    worker_->Stop();  // nothing runs any more: answers still arriving are only queued
    http_.reset();
}

// Takes mutex_ to read the token, so callers must not hold it. The token is the one known when the
// request is built; without one the Authorization header is left out.
HttpRequest RestBackend::Request(HttpMethod method, std::string url, std::string body) const {
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.body = std::move(body);
    request.connectTimeoutSeconds = settings_.connectTimeoutSeconds;
    request.timeoutSeconds = settings_.requestTimeoutSeconds;
    request.headers = settings_.headers;
    if (method != HttpMethod::Get) request.headers.emplace_back("Content-Type", "application/json");
    std::lock_guard lock(mutex_);
    if (!idToken_.empty()) request.headers.emplace_back("Authorization", "Bearer " + idToken_);
    return request;
}

// A build of curl without TLS is reported first, whatever the URL. CheckHttpUrl returns a reason,
// so an empty result means the service URL is usable. The status reaches `done` on the worker
// thread.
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

// Trailing slashes are cut because Database() puts its own "/" before each key.
void RestBackend::SetDatabaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    std::lock_guard lock(mutex_);
    databaseUrl_ = std::move(url);
}

std::optional<std::string> RestBackend::CurrentUserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

// From here until the answer is handled, writes and events made without a token are parked by
// WaitForSignIn.
void RestBackend::SignInAnonymously(std::function<void(const SignInResult&)> done) {
    {
        std::lock_guard lock(mutex_);
        signingIn_ = true;
    }
    auto request = Request(HttpMethod::Post, settings_.serviceUrl + "/v1/accounts:signUp",
                           R"({"returnSecureToken":true})");
    http_->Send(std::move(request), [this, done = std::move(done)](const HttpResponse& r) {
        SignInResult result;
        // Success needs an OK answer, a user id and a token that is not empty. Anything else
        // leaves the stored user as it was and reports an error.
        const auto body = r.Ok() ? ParseJson(r.body) : std::nullopt;
        const auto userId = body ? StringAt(*body, "localId") : std::nullopt;
        const auto idToken = body ? StringAt(*body, "idToken") : std::nullopt;
        if (!r.Ok()) {
            result.error = Failure(r);
        } else if (!userId || !idToken || idToken->empty()) {
            result.error = "the sign-in answer names no user and token";
        } else {
            result.status = SignInResult::Status::Success;
            result.userId = *userId;
            {
                std::lock_guard lock(mutex_);
                userId_ = result.userId;
                idToken_ = *idToken;
            }
            // The session token is what writes need; the file is the owner's only.
            if (!settings_.dataFolder.empty()) {
                EnsureFolder(settings_.dataFolder);
                AtomicWriteFile(settings_.dataFolder / kUserFile,
                                Json{{"userId", result.userId}, {"idToken", *idToken}}.dump());
            }
        }
        // Runs after the token is stored, so the parked writes carry it, and before `done`, so
        // they are queued ahead of writes that `done` makes. It runs after a failure too;
        // otherwise they would wait forever.
        RunAfterSignIn();
        if (done) done(result);
    });
}

// Writes made while the first sign-in is in flight wait for its token instead of being
// refused for the lack of it.
bool RestBackend::WaitForSignIn(std::function<void()> retry) {
    std::lock_guard lock(mutex_);
    if (!signingIn_ || !idToken_.empty()) return false;
    afterSignIn_.push_back(std::move(retry));
    return true;
}

void RestBackend::RunAfterSignIn() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(mutex_);
        // Cleared before the steps run: after a failed sign-in there is still no token, and each
        // step would otherwise park itself again.
        signingIn_ = false;
        // Swapped out under the lock and run outside it, because the steps take mutex_ themselves.
        waiting.swap(afterSignIn_);
    }
    for (auto& step : waiting) step();
}

void RestBackend::GetValue(const DatabaseReference& at,
                           std::function<void(const DatabaseResult&)> done) {
    Database(HttpMethod::Get, at, {}, std::move(done));
}

void RestBackend::SetRawJsonValue(const DatabaseReference& at, std::string json,
                                  std::function<void(const DatabaseResult&)> done) {
    Database(HttpMethod::Put, at, std::move(json), std::move(done));
}

// Shared path for reads and writes. Each call ends in one report through `done`, also when no
// request could be sent.
void RestBackend::Database(HttpMethod method, const DatabaseReference& at, std::string body,
                           std::function<void(const DatabaseResult&)> done) {
    // Reads do not wait for the sign-in. The lambda copies its arguments since it may run long
    // after the caller's have gone, and since they are still needed below when nothing has to
    // wait.
    if (method != HttpMethod::Get && WaitForSignIn([=, this] { Database(method, at, body, done); }))
        return;
    // Posts the failure instead of calling `done` directly, so that it arrives on the worker
    // thread like an answer. It moves `done` away, so the caller must return right after it.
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
    // Keys "users" and "a b" give "/users/a%20b.json" after the database URL; the root gives
    // "/.json".
    url += at.keys.empty() ? "/.json" : ".json";
    // The database answers a write with the value it now holds: only that answer confirms it.
    std::optional<Json> written;
    // A body that is not JSON leaves `written` empty, and the write is then reported as
    // unconfirmed even if the server accepts it.
    if (method == HttpMethod::Put) written = ParseJson(body);
    HttpCallback finish = [done = std::move(done), written = std::move(written),
                           isWrite = method == HttpMethod::Put](const HttpResponse& r) {
        DatabaseResult result;
        std::string why;
        std::optional<Json> answer;
        if (!r.Ok()) {
            result.error = Failure(r);
        } else if (!(answer = ParseJson(r.body, {}, &why))) {
            result.error = "the answer is not JSON: " + why;
        } else if (isWrite && !(written && SameValue(*answer, *written))) {
            result.error = "the answer does not confirm the write";
        } else {
            result.ok = true;
            result.json = r.body;
        }
        if (done) done(result);
    };
    HttpRequest request = Request(method, url, std::move(body));
    {
        std::lock_guard lock(mutex_);
        // One queue per URL keeps requests to the same place in call order, so a read queued after
        // a write is sent only once that write is answered. Requests to different URLs do not hold
        // each other up.
        auto& queue = databaseQueues_[url];
        queue.push_back({std::move(request), std::move(finish)});
        // The request in flight stays at the front of its queue until answered, so a size above 1
        // means another one is still under way.
        if (queue.size() > 1) return;  // sent once the requests before it are answered
    }
    SendNextDatabaseRequest(url);
}

// Sends the oldest request waiting for `url`; its answer sends the next one.
void RestBackend::SendNextDatabaseRequest(const std::string& url) {
    HttpRequest request;
    {
        std::lock_guard lock(mutex_);
        // Only the request is moved out; the entry stays as the sign that this URL is busy.
        request = std::move(databaseQueues_.at(url).front().request);
    }
    http_->Send(std::move(request), [this, url](const HttpResponse& r) {
        HttpCallback done;
        bool more = false;
        {
            std::lock_guard lock(mutex_);
            auto queue = databaseQueues_.find(url);
            done = std::move(queue->second.front().done);
            queue->second.pop_front();
            more = !queue->second.empty();
            // Removing the empty queue keeps the map from growing with each URL used and lets the
            // next request be sent at once.
            if (!more) databaseQueues_.erase(queue);
        }
        if (more) SendNextDatabaseRequest(url);
        // Called without the lock, so `done` may start new database requests. The next answer
        // cannot overtake it, as both are handled on the same thread.
        done(r);
    });
}

void RestBackend::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    analyticsEnabled_ = enabled;
}

void RestBackend::LogEvent(std::string name, PushData params) {
    {
        std::lock_guard lock(mutex_);
        if (!analyticsEnabled_) return;  // dropped, even if collection starts before it is sent
    }
    // The collection setting is not asked again when a parked event is finally sent.
    if (WaitForSignIn([=, this] { SendEvent(name, params); })) return;
    SendEvent(std::move(name), std::move(params));
}

void RestBackend::SendEvent(std::string name, PushData params) {
    std::string client;
    {
        std::lock_guard lock(mutex_);
        // Read when the event is sent, so one parked during a successful sign-in carries the new
        // user id; without a user it is "anonymous".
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
    // Posting moves the change to the thread that owns push_, so handlers are not swapped in the
    // middle of a delivery.
    worker_->Post([this, onToken = std::move(onToken), onMessage = std::move(onMessage)] {
        push_->onToken = onToken;
        push_->onMessage = onMessage;
        const bool wanted = push_->onToken || push_->onMessage;
        // The first handler starts the registration. Later calls only replace the handlers, and a
        // token already received is not reported again.
        if (wanted && push_->token.empty() && !push_->registering) RegisterDevice();
    });
}

void RestBackend::SubscribeTopic(std::string topic) {
    worker_->Post([this, topic = std::move(topic)] {
        // Remembered even without a token: SendSubscriptions then does nothing, and RegisterDevice
        // calls it again once the token is there.
        push_->topics.insert(topic);
        SendSubscriptions();
    });
}

void RestBackend::RetryLater(std::function<void()> step) {
    worker_->Post(std::move(step), settings_.pushRetrySeconds);
}

void RestBackend::RegisterDevice() {
    push_->registering = true;
    http_->Send(Request(HttpMethod::Post, settings_.serviceUrl + "/push/register", "{}"),
                [this](const HttpResponse& r) {
                    const auto body = r.Ok() ? ParseJson(r.body) : std::nullopt;
                    const auto token = body ? StringAt(*body, "token") : std::nullopt;
                    // Any failure, including an OK answer without a token, leads to another
                    // attempt after the fixed retry pause.
                    if (!token) return RetryLater([this] { RegisterDevice(); });
                    push_->registering = false;
                    push_->token = *token;
                    if (push_->onToken) push_->onToken(kPushSender, push_->token);
                    // Topics are requested before the first poll starts, but their answers are not
                    // awaited.
                    SendSubscriptions();
                    Poll();
                });
}

void RestBackend::SendSubscriptions() {
    if (push_->token.empty()) return;
    for (const auto& topic : push_->topics) {
        // Marked before the answer is in, so a second call meanwhile does not send the topic
        // twice. A failure takes the mark off and schedules another round, which resends only the
        // unmarked topics.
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

// A long poll: the server may hold the request until a message comes or the wait time is over.
// Each answer starts the next poll or the step that leads to it, so the loop goes on without a
// timer of its own.
void RestBackend::Poll() {
    auto request = Request(
        HttpMethod::Get, settings_.serviceUrl + "/push/poll?token=" + PercentEncode(push_->token) +
                             "&after=" + std::to_string(push_->lastSeq) +
                             "&wait=" + std::to_string(settings_.pushWaitSeconds));
    // The allowed waiting time is added on top, or a quiet but healthy poll would be cut off as
    // timed out.
    request.timeoutSeconds = settings_.pushWaitSeconds + settings_.requestTimeoutSeconds;
    request.background = true;  // it listens for pushes; nothing waits on it
    const auto started = std::chrono::steady_clock::now();
    http_->Send(std::move(request), [this, started](const HttpResponse& r) {
        // Checked before decoding, since this answer calls for a new token and not for another
        // poll with the old one.
        if (r.status == 404) return ForgottenDevice();
        const PushPollAnswer answer =
            r.Ok() ? DecodePushPoll(r.body, push_->lastSeq) : PushPollAnswer{};
        // A message that does not decode is logged once and skipped; the others still arrive.
        for (const auto& why : answer.skipped) engine::Log::Error("Backend: skipped {}", why);
        // Never moves backwards, so a failed poll or a lower number does not bring old messages
        // back.
        push_->lastSeq = std::max(push_->lastSeq, answer.lastSeq);
        for (const auto& message : answer.messages) {
            if (push_->onMessage) push_->onMessage(kPushSender, message);
        }
        // A server that answers at once, or not at all, must not make this loop spin: wait
        // longer after each such poll. A long poll that waited its full time is not spinning.
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // With a wait of 30 seconds, an empty answer after 20 seconds polls again at once, while
        // one after 2 seconds has to pause first. A failed answer always pauses, however long it
        // took.
        const bool useful =
            answer.ok && (!answer.messages.empty() || waited >= settings_.pushWaitSeconds / 2);
        if (useful) {
            push_->backoffSeconds = 0;
            return Poll();
        }
        worker_->Post([this] { Poll(); }, LongerBackoff());
    });
}

double RestBackend::LongerBackoff() {
    // Doubles the pause within limits. With a retry of 5 and a maximum of 60 seconds the pauses
    // are 5, 10, 20, 40, 60 and then 60 again. The inner max keeps the upper limit from falling
    // below the lower one, which std::clamp does not allow.
    push_->backoffSeconds =
        std::clamp(push_->backoffSeconds * 2, settings_.pushRetrySeconds,
                   std::max(settings_.pushRetrySeconds, settings_.pushMaxRetrySeconds));
    return push_->backoffSeconds;
}

// The push server no longer knows the token (it forgets devices it has not heard from for a
// long while): register anew, after the same growing pause as a poll that brought nothing,
// so a server that answers every poll so cannot make the two loop.
void RestBackend::ForgottenDevice() {
    // An empty token holds back subscriptions until a new one arrives; clearing `subscribed` makes
    // every remembered topic go out again for it.
    push_->token.clear();
    push_->subscribed.clear();
    worker_->Post([this] { RegisterDevice(); }, LongerBackoff());
}

// Touches no backend state. A body without a "messages" array returns with `ok` false and the
// given `lastSeq`, which Poll treats as a poll that brought nothing.
PushPollAnswer DecodePushPoll(std::string_view body, int64_t lastSeq) {
    PushPollAnswer answer;
    answer.lastSeq = lastSeq;
    const auto j = ParseJson(body);
    if (!j || !j->is_object() || !j->contains("messages") || !(*j)["messages"].is_array())
        return answer;
    answer.ok = true;
    for (const auto& m : (*j)["messages"]) {
        const Json* seq = m.is_object() && m.contains("seq") ? &m["seq"] : nullptr;
        if (!seq || !seq->is_number_integer()) {
            answer.skipped.push_back("a push message without a sequence number");
            continue;
        }
        const int64_t number = seq->get<int64_t>();
        // Counted before the rest is checked, so a malformed message is not asked for again. From
        // `lastSeq` 7, a bad message 9 and a good message 8 give one skipped entry, one message
        // and a `lastSeq` of 9.
        answer.lastSeq = std::max(answer.lastSeq, number);
        // A missing "from" is accepted as empty text; only one of the wrong type rejects the
        // message.
        const auto from = m.contains("from") ? StringAt(m, "from") : std::optional<std::string>("");
        const Json* data = m.contains("data") ? &m["data"] : nullptr;
        if (!from || (data && !data->is_object())) {
            answer.skipped.push_back(
                fmt::format("push message {}: \"from\" is text and \"data\" an object", number));
            continue;
        }
        PushMessage message;
        message.from = *from;
        if (data) {
            // Values that are not strings are kept as their JSON text: the number 3 becomes "3"
            // and true becomes "true".
            for (const auto& [key, value] : data->items())
                message.data.emplace_back(
                    key, value.is_string() ? value.get<std::string>() : value.dump());
        }
        answer.messages.push_back(std::move(message));
    }
    return answer;
}

}  // namespace platform
