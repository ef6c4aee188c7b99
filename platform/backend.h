#pragma once
// The hosted backend: dependency check, anonymous sign-in, a realtime JSON database (read
// once at a path, written as raw JSON at a path), analytics events and push messages.
//
// Every completion and every push handler runs on the backend's worker thread, never on
// the caller's: callers hand results to their own thread themselves. Each completion runs
// exactly once, unless the backend is destroyed first. A read always completes: requests
// have time-outs, so a backend that cannot be reached gives a failed read.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/json.h"

namespace platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,  ///< the backend's settings cannot work (say, no usable address)
    UnavailableMissing,  ///< a library the backend needs is missing (say, TLS support)
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

/// A node of the realtime database, named by its keys from the root.
struct DatabaseReference {
    std::vector<std::string> keys;
    DatabaseReference Child(std::string key) const;
    std::string Path() const;  ///< keys joined by '/'
};

/// The end of a database read or write: the value's raw JSON text on a successful read.
struct DatabaseResult {
    bool ok = false;
    bool cancelled = false;
    std::string json;
    std::string error;  ///< why it failed, for logs
};

struct SignInResult {
    enum class Status { Success, Cancelled, Failed };
    Status status = Status::Failed;
    std::string userId;
    std::string error;
};

using PushData = std::vector<std::pair<std::string, std::string>>;  ///< in the sender's order

struct PushMessage {
    std::string from;
    PushData data;
};

/// One answer of the push poll, read by checked type.
struct PushPollAnswer {
    bool ok = false;                    ///< the answer is { "messages": [...] }
    std::vector<PushMessage> messages;  ///< those that decode, in order
    int64_t lastSeq = 0;                ///< the highest sequence number seen, or the one given
    std::vector<std::string> skipped;   ///< why each message left out was left out
};
PushPollAnswer DecodePushPoll(std::string_view body, int64_t lastSeq);

class Backend {
public:
    virtual ~Backend() = default;

    // App
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetDatabaseUrl(std::string url) = 0;

    // Authentication
    /// The signed-in user, remembered across runs; nothing before the first sign-in.
    virtual std::optional<std::string> CurrentUserId() const = 0;
    virtual void SignInAnonymously(std::function<void(const SignInResult&)> done) = 0;

    // Realtime database
    virtual void GetValue(const DatabaseReference& at,
                          std::function<void(const DatabaseResult&)> done) = 0;
    virtual void SetRawJsonValue(const DatabaseReference& at, std::string json,
                                 std::function<void(const DatabaseResult&)> done) = 0;

    // Analytics; events logged while collection is off are dropped.
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(std::string name, PushData params = {}) = 0;

    // Push messaging: setting the handlers registers this device; the token handler then
    // gets its token and the message handler every message sent to it or its topics.
    using TokenHandler = std::function<void(const std::string& sender, const std::string& token)>;
    using MessageHandler =
        std::function<void(const std::string& sender, const PushMessage& message)>;
    virtual void SetPushHandlers(TokenHandler onToken, MessageHandler onMessage) = 0;
    /// Not awaited: subscribes once the device is registered.
    virtual void SubscribeTopic(std::string topic) = 0;
};

struct RestBackendSettings {
    std::string serviceUrl;            ///< sign-in, analytics and push live under it
    std::filesystem::path dataFolder;  ///< where the signed-in user is remembered; empty: nowhere
    HttpHeaders headers;               ///< sent with every request (a stand-in's per-run token)
    double connectTimeoutSeconds = 5;
    double requestTimeoutSeconds = 15;
    double pushWaitSeconds = 10;  ///< how long one push poll may wait on the server
    double pushRetrySeconds = 2;  ///< pause after a failed push request, or an empty early answer
    double pushMaxRetrySeconds = 60;  ///< the pause doubles up to this while polls bring nothing
};

/// The backend over REST: "<database>/<path>.json" reads and writes, "/v1/accounts:signUp",
/// "/mp/collect" and the "/push/..." long poll under the service address.
class RestBackend : public Backend {
public:
    explicit RestBackend(RestBackendSettings settings);
    ~RestBackend() override;  ///< Drops what is still in flight without calling back.
    RestBackend(const RestBackend&) = delete;
    RestBackend& operator=(const RestBackend&) = delete;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void SetDatabaseUrl(std::string url) override;
    std::optional<std::string> CurrentUserId() const override;
    void SignInAnonymously(std::function<void(const SignInResult&)> done) override;
    void GetValue(const DatabaseReference& at,
                  std::function<void(const DatabaseResult&)> done) override;
    void SetRawJsonValue(const DatabaseReference& at, std::string json,
                         std::function<void(const DatabaseResult&)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void LogEvent(std::string name, PushData params = {}) override;
    void SetPushHandlers(TokenHandler onToken, MessageHandler onMessage) override;
    void SubscribeTopic(std::string topic) override;

private:
    class Worker;
    struct PushState;
    HttpRequest Request(HttpMethod method, std::string url, std::string body = {}) const;
    void Database(HttpMethod method, const DatabaseReference& at, std::string body,
                  std::function<void(const DatabaseResult&)> done);
    void SendNextDatabaseRequest(const std::string& url);
    bool WaitForSignIn(std::function<void()> retry);
    void SendEvent(std::string name, PushData params);
    void RunAfterSignIn();
    // Push, on the worker thread.
    void RegisterDevice();
    void SendSubscriptions();
    void Poll();
    void ForgottenDevice();
    /// Doubles the pause before the next push request (within the settings) and returns it.
    double LongerBackoff();
    void RetryLater(std::function<void()> step);

    RestBackendSettings settings_;
    mutable std::mutex mutex_;
    std::string databaseUrl_;
    std::optional<std::string> userId_;
    std::string idToken_;  ///< the signed-in user's session: writes carry it
    bool signingIn_ = false;
    std::vector<std::function<void()>> afterSignIn_;  ///< writes waiting for the token
    bool analyticsEnabled_ = false;
    // Database requests by URL, in the order made. One per URL is on the wire at a time (the
    // front), so a read sees the writes made before it and writes land in the order made:
    // parallel connections would otherwise let a later request overtake an earlier one.
    struct DatabaseRequest {
        HttpRequest request;
        HttpCallback done;
    };
    std::map<std::string, std::deque<DatabaseRequest>> databaseQueues_;
    std::unique_ptr<Worker> worker_;
    std::unique_ptr<PushState> push_;  // worker thread only
    std::unique_ptr<CurlHttpClient> http_;
};

}  // namespace platform
