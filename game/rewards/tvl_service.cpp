/*
 * Turns the game's calls into HTTP requests and the answers into typed results. Login, Balance and
 * Reward go through Send, whose completion runs the matching Decode function before the caller's
 * callback sees anything; Track takes the same way out but drops its answer. The Decode functions
 * build on Classify and depend on the response alone. They differ in what an unreadable body
 * means: a service error for a login, a plain failure for a balance, a possible payment for a
 * reward.
 */
#include "game/rewards/tvl_service.h"

#include "game/foundations/json_record.h"
#include "game/foundations/network_services.h"

namespace game {

TVLService* TVLService::Find() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().GetSystem<TVLService>()
                                        : nullptr;
}

TVLAnswer TVLService::Classify(const platform::HttpResponse& response,
                               bool errorTextIsServiceError) {
    TVLAnswer answer;
    answer.body = response.body;
    if (!response.Ok()) {
        answer.kind = TVLAnswer::Kind::TransportFailure;
        answer.error = response.error;
        // Stays false for an HTTP error status, because that is an answer. A reward refused with a
        // status therefore counts as not done, while one that timed out after leaving the phone
        // counts as maybe done.
        answer.requestSent = response.IsNetworkError() && response.requestSent;
        return answer;
    }
    if (errorTextIsServiceError && response.body.find("error") != std::string::npos) {
        answer.kind = TVLAnswer::Kind::ServiceError;
        answer.error = response.body;
        // A body that is not such a record still is a service error, with an empty code.
        ServerError parsed;
        if (json_record::ParseRecord(response.body, parsed, nullptr)) answer.serverError = parsed;
        return answer;
    }
    answer.kind = TVLAnswer::Kind::Success;
    return answer;
}

TVLService::LoginAnswer TVLService::DecodeLogin(const platform::HttpResponse& response) {
    LoginAnswer answer;
    static_cast<TVLAnswer&>(answer) = Classify(response, true);
    // Only an answer that is still a success is parsed, so an earlier failure keeps its own kind
    // and text.
    if (answer.Ok() && !json_record::ParseRecord(answer.body, answer.account, nullptr)) {
        // An answer that is not an account is the service's fault, not the phone's.
        answer.kind = TVLAnswer::Kind::ServiceError;
        answer.error = answer.body;
        answer.serverError.error = {"bad_answer", "The login answer cannot be read"};
    }
    return answer;
}

TVLService::BalanceAnswer TVLService::DecodeBalance(const platform::HttpResponse& response) {
    BalanceAnswer answer;
    // The word "error" is not searched for here; a body that cannot be parsed is caught below.
    // That failure leaves requestSent false, so it never reads as MaybeDone.
    static_cast<TVLAnswer&>(answer) = Classify(response, false);
    std::string why;
    if (answer.Ok() && !json_record::ParseRecord(answer.body, answer.balance, &why)) {
        answer.kind = TVLAnswer::Kind::TransportFailure;
        answer.error = "The balance answer cannot be read: " + why;
        answer.balance = {};
    }
    return answer;
}

TVLAnswer TVLService::DecodeReward(const platform::HttpResponse& response) {
    // This check must come before Classify. A proxy's HTML page containing the word "error" would
    // otherwise become a service error, which means "not paid", although the payment may have been
    // made.
    const auto body = response.Ok() ? platform::ParseJson(response.body) : std::nullopt;
    if (response.Ok() && !(body && body->is_object())) {
        TVLAnswer answer;
        answer.body = response.body;
        answer.kind = TVLAnswer::Kind::TransportFailure;
        answer.requestSent = true;
        answer.error = "The payment answer cannot be read";
        return answer;
    }
    return Classify(response, true);
}

void TVLService::Send(const char* method, const char* path, std::string body, double timeoutSeconds,
                      std::function<void(const platform::HttpResponse&)> done) {
    sent_.push_back({method, path});
    NetworkServices* services = NetworkServices::Find();
    if (!services) {
        platform::HttpResponse none;
        none.error = "there is no network";
        // Here the callback runs before Send returns, so a caller must have its own state ready
        // before it makes the request.
        done(none);
        return;
    }
    platform::HttpRequest request;
    request.method =
        std::string_view(method) == "GET" ? platform::HttpMethod::Get : platform::HttpMethod::Post;
    request.url = settings_.baseUrl + path;
    request.headers = {{"key", settings_.key}, {"secret", settings_.secret}};
    request.headers.insert(request.headers.end(), settings_.extraHeaders.begin(),
                           settings_.extraHeaders.end());
    request.body = std::move(body);
    request.timeoutSeconds = timeoutSeconds;
    // Connecting may not take longer than the whole request is allowed to: a 15 second login waits
    // at most 15 seconds for its connection.
    request.connectTimeoutSeconds = std::min(request.connectTimeoutSeconds, timeoutSeconds);
    services->Http().Send(std::move(request), std::move(done));
}

void TVLService::Login(const std::string& deviceId, double timeoutSeconds,
                       std::function<void(const LoginAnswer&)> done) {
    const TVLAppLogin login{deviceId, settings_.appId};
    // The closure owns the callback and does not capture the service, since decoding needs only
    // the response.
    Send("POST", kLoginPath, json_record::ToText(login), timeoutSeconds,
         [done = std::move(done)](const platform::HttpResponse& response) {
             done(DecodeLogin(response));
         });
}

void TVLService::Balance(double timeoutSeconds, std::function<void(const BalanceAnswer&)> done) {
    Send("GET", kBalancePath, {}, timeoutSeconds,
         [done = std::move(done)](const platform::HttpResponse& response) {
             done(DecodeBalance(response));
         });
}

void TVLService::Reward(const std::string& userId, float amount, double timeoutSeconds,
                        std::function<void(const TVLAnswer&)> done) {
    // The amount travels as a float, which holds whole numbers exactly up to 16,777,216.
    const TVLReward reward{userId, amount};
    Send("POST", kRewardPath, json_record::ToText(reward), timeoutSeconds,
         [done = std::move(done)](const platform::HttpResponse& response) {
             done(DecodeReward(response));
         });
}

void TVLService::Track(const std::string& userId, double timeoutSeconds) {
    const TVLAnalyticsData track{settings_.appId, userId};
    // Send calls its callback without checking it, so an empty lambda is passed; an empty
    // std::function would throw when called.
    Send("POST", kTrackPath, json_record::ToText(track), timeoutSeconds,
         [](const platform::HttpResponse&) {});
}

}  // namespace game
