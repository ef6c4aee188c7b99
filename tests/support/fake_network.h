#pragma once
// Network stand-ins for headless tests that need no real service: an HTTP client that gives
// every request the same answer, and a backend that never gets ready.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/http.h"

namespace testing_support {

/// Answers every request with the same response, on the main loop's queue.
class FakeHttp : public platform::HttpClient {
public:
    FakeHttp(std::shared_ptr<platform::CompletionQueue> queue, platform::HttpResponse answer)
        : queue_(std::move(queue)), answer_(std::move(answer)) {}
    void Send(platform::HttpRequest request, platform::HttpCallback callback) override {
        lastUrl = request.url;
        queue_->Post([callback, answer = answer_] { callback(answer); });
    }
    std::string lastUrl;

private:
    std::shared_ptr<platform::CompletionQueue> queue_;
    platform::HttpResponse answer_;
};

/// A backend still checking its dependencies: it never gets ready, and never fails.
class PendingBackend : public platform::Backend {
public:
    void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)>) override {}
    void SetDatabaseUrl(std::string) override {}
    std::optional<std::string> CurrentUserId() const override { return std::nullopt; }
    void SignInAnonymously(std::function<void(const platform::SignInResult&)>) override {}
    void GetValue(const platform::DatabaseReference&,
                  std::function<void(const platform::DatabaseResult&)>) override {}
    void SetRawJsonValue(const platform::DatabaseReference&, std::string,
                         std::function<void(const platform::DatabaseResult&)>) override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string, platform::PushData) override {}
    void SetPushHandlers(TokenHandler, MessageHandler) override {}
    void SubscribeTopic(std::string) override {}
};

inline platform::HttpResponse TimeAnswer(std::string body) {
    platform::HttpResponse r;
    r.outcome = platform::HttpResponse::Outcome::Success;
    r.status = 200;
    r.body = std::move(body);
    return r;
}

}  // namespace testing_support
