#pragma once
// The Tavlo service client: its four requests (login by device id, the pool balance, a reward
// payment, login tracking), their headers "key" and "secret", and the rule that decides how
// each ended:
//   1. a transport failure (no connection, a time-out, an HTTP error status) failed, with
//      the transport's text;
//   2. for login and reward, a body holding the text "error" anywhere is a service error;
//   3. anything else succeeded.
// Requests never block: answers arrive on the main loop, each callback exactly once. The
// service remembers the method and path of every request sent, never its headers.
//
//   auto* tvl = game::TVLService::Find();
//   tvl->Balance(30, [](const game::TVLService::BalanceAnswer& a) { ... a.balance.tvl ... });
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "game/rewards/tvl_records.h"
#include "platform/http.h"

namespace game {

/// The game's partner account with the service. The key and the secret are never logged.
struct TVLSettings {
    std::string baseUrl;  ///< an origin without a trailing slash
    std::string key;
    std::string secret;
    std::string appId;
    std::string packageName = "com.tavlo.android";
    /// Sent with every request besides the credentials (the embedded stand-in's access token).
    std::vector<std::pair<std::string, std::string>> extraHeaders;
};

/// How one request ended.
struct TVLAnswer {
    enum class Kind { Success, ServiceError, TransportFailure };
    Kind kind = Kind::TransportFailure;
    std::string body;   ///< the answer's body, as received
    std::string error;  ///< the transport's text, or the body of a service error
    /// A transport failure after the request had gone out (it timed out or the connection
    /// dropped): the service may have acted on it. A reward so ended may have been paid.
    bool requestSent = false;
    ServerError serverError;  ///< read from a service error's body (empty when absent)

    bool Ok() const { return kind == Kind::Success; }
    /// The request went out and no readable answer came back: it may have been acted on.
    bool MaybeDone() const { return kind == Kind::TransportFailure && requestSent; }
};

class TVLService : public engine::EngineSystem {
public:
    struct LoginAnswer : TVLAnswer {
        TVLAccountData account;
    };
    struct BalanceAnswer : TVLAnswer {
        TVLBalance balance;
    };
    /// Method and path of a request sent.
    struct SentRequest {
        std::string method;
        std::string path;
    };

    static constexpr const char* kLoginPath = "/endpoints/login/device-id";
    static constexpr const char* kBalancePath = "/endpoints/balance";
    static constexpr const char* kRewardPath = "/endpoints/reward";
    static constexpr const char* kTrackPath = "/endpoints/track";

    explicit TVLService(TVLSettings settings) : settings_(std::move(settings)) {}
    /// The service of the running engine, or nullptr when it has none.
    static TVLService* Find();

    const TVLSettings& Settings() const { return settings_; }
    const std::vector<SentRequest>& SentRequests() const { return sent_; }

    void Login(const std::string& deviceId, double timeoutSeconds,
               std::function<void(const LoginAnswer&)> done);
    void Balance(double timeoutSeconds, std::function<void(const BalanceAnswer&)> done);
    /// The answer's body is passed on unread. A 200 whose body is not a JSON object (a proxy's
    /// page, a bare array) tells nothing about the payment: it ends as MaybeDone.
    void Reward(const std::string& userId, float amount, double timeoutSeconds,
                std::function<void(const TVLAnswer&)> done);
    /// Fire and forget: nothing looks at the answer.
    void Track(const std::string& userId, double timeoutSeconds);

    /// Steps 1 and 2 of the rule for one HTTP answer.
    static TVLAnswer Classify(const platform::HttpResponse& response, bool errorTextIsServiceError);
    /// The whole rule for a login or a balance answer, its record read by checked type.
    static LoginAnswer DecodeLogin(const platform::HttpResponse& response);
    static BalanceAnswer DecodeBalance(const platform::HttpResponse& response);
    static TVLAnswer DecodeReward(const platform::HttpResponse& response);

private:
    void Send(const char* method, const char* path, std::string body, double timeoutSeconds,
              std::function<void(const platform::HttpResponse&)> done);

    TVLSettings settings_;
    std::vector<SentRequest> sent_;
};

}  // namespace game
