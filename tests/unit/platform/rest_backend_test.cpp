#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "tests/support/running_emulator.h"

namespace {

using platform::DatabaseResult;
using platform::DependencyStatus;
using platform::RestBackend;
using platform::SignInResult;
using testing_support::RunningEmulator;
using testing_support::TempFolder;

// Waits (briefly) for a completion that arrives on the backend's worker thread.
template <class T>
class Completion {
public:
    std::function<void(const T&)> Callback() {
        return [this](const T& value) {
            std::lock_guard lock(mutex_);
            ++calls_;
            value_ = value;
            thread_ = std::this_thread::get_id();
            done_.notify_all();
        };
    }
    T Wait() {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(done_.wait_for(lock, std::chrono::seconds(10), [this] { return calls_ > 0; }))
            << "no completion";
        EXPECT_NE(thread_, std::this_thread::get_id()) << "completions run on the worker thread";
        return value_;
    }
    int Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int calls_ = 0;
    T value_{};
    std::thread::id thread_;
};

class RestBackendTest : public ::testing::Test {
protected:
    std::unique_ptr<RestBackend> MakeBackend(std::string serviceUrl = {}) {
        platform::RestBackendSettings settings;
        settings.serviceUrl = serviceUrl.empty() ? emulator.Get().BaseUrl() : serviceUrl;
        settings.dataFolder = data.Path();
        settings.requestTimeoutSeconds = 2;
        settings.pushWaitSeconds = 1;
        settings.pushRetrySeconds = 0.1;
        auto backend = std::make_unique<RestBackend>(settings);
        backend->SetDatabaseUrl(emulator.Get().DatabaseUrl());
        return backend;
    }
    DatabaseResult Read(RestBackend& backend, platform::DatabaseReference at) {
        Completion<DatabaseResult> read;
        backend.GetValue(at, read.Callback());
        return read.Wait();
    }

    RunningEmulator emulator;
    TempFolder data;
    platform::DatabaseReference root;
};

TEST_F(RestBackendTest, DependencyCheckNeedsAUsableServiceAddress) {
    const std::pair<std::string, DependencyStatus> cases[] = {
        {emulator.Get().BaseUrl(), DependencyStatus::Available},
        {"http://backend.example.com", DependencyStatus::UnavailableInvalid},
        {"nonsense", DependencyStatus::UnavailableInvalid},
    };
    for (const auto& [url, expected] : cases) {
        Completion<DependencyStatus> check;
        auto backend = MakeBackend(url);
        backend->CheckAndFixDependencies(check.Callback());
        EXPECT_EQ(check.Wait(), expected) << url;
    }
}

TEST_F(RestBackendTest, ReadsTheSeededTablesAndWritesRawJson) {
    auto backend = MakeBackend();
    EXPECT_EQ(Read(*backend, root.Child("appVersion").Child("minVal")).json, "1");

    Completion<DatabaseResult> write;
    backend->SetRawJsonValue(root.Child("players").Child("acc 1"), R"({"coins":12})",
                             write.Callback());
    EXPECT_TRUE(write.Wait().ok);
    EXPECT_EQ(Read(*backend, root.Child("players")).json, R"({"acc 1":{"coins":12}})");
    EXPECT_EQ(Read(*backend, root.Child("players").Child("nobody")).json, "null");
}

TEST_F(RestBackendTest, FailedReadsCompleteWithAReason) {
    auto backend = MakeBackend();
    emulator.SetFault(
        {{"prefix", "/db/appVersion"}, {"status", 503}, {"body", R"({"error":"maintenance"})"}});
    DatabaseResult r = Read(*backend, root.Child("appVersion").Child("minVal"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "HTTP status 503: maintenance");

    Completion<DatabaseResult> write;
    backend->SetRawJsonValue(root.Child("players").Child("a"), "not json", write.Callback());
    EXPECT_THAT(write.Wait().error, testing::StartsWith("HTTP status 400: the body is not JSON"));

    r = Read(*backend, root.Child("a.b"));
    EXPECT_EQ(r.error, "\"a.b\" cannot be a database key");

    emulator.Get().Stop();  // a dead backend fails the read instead of leaving it waiting
    r = Read(*backend, root.Child("tvlValues"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(RestBackendTest, AnonymousUserIsRememberedAcrossRuns) {
    std::string uid;
    {
        auto backend = MakeBackend();
        EXPECT_FALSE(backend->CurrentUserId());
        Completion<SignInResult> signIn;
        backend->SignInAnonymously(signIn.Callback());
        const SignInResult r = signIn.Wait();
        ASSERT_EQ(r.status, SignInResult::Status::Success) << r.error;
        uid = r.userId;
        EXPECT_EQ(backend->CurrentUserId(), uid);
    }
    EXPECT_EQ(MakeBackend()->CurrentUserId(), uid);
}

TEST_F(RestBackendTest, AnalyticsAreSentOnlyWhileCollectionIsOn) {
    auto backend = MakeBackend();
    backend->LogEvent("dropped");
    backend->SetAnalyticsCollectionEnabled(true);
    backend->LogEvent("spinPurchase", {{"cost", "30"}});
    platform::Json events;
    for (int i = 0; i < 500 && events.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        events = emulator.Json("/admin/analytics");
    }
    ASSERT_EQ(events.size(), 1u) << events.dump();
    EXPECT_EQ(events[0]["name"], "spinPurchase");
    EXPECT_EQ(events[0]["params"], (platform::Json{{"cost", "30"}}));
}

TEST_F(RestBackendTest, PushMessagesReachTheDeviceThroughItsTopic) {
    auto backend = MakeBackend();
    Completion<std::string> token;
    Completion<platform::PushMessage> message;
    auto onToken = token.Callback();
    auto onMessage = message.Callback();
    backend->SetPushHandlers(
        [&](const std::string&, const std::string& t) { onToken(t); },
        [&](const std::string&, const platform::PushMessage& m) { onMessage(m); });
    backend->SubscribeTopic("system");
    EXPECT_FALSE(token.Wait().empty());

    // The subscription is not awaited: send until it has landed.
    platform::Json sent = platform::Json::object();
    for (int i = 0; i < 200 && sent.value("delivered", 0) == 0; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sent = platform::Json::parse(
            emulator
                .Call(platform::HttpMethod::Post, "/admin/push",
                      R"({"topic":"system","data":{"wheelReturn":"1","other":"x"}})")
                .body);
    }
    const platform::PushMessage m = message.Wait();
    EXPECT_EQ(m.from, "/topics/system");
    EXPECT_EQ(m.data, (platform::PushData{{"wheelReturn", "1"}, {"other", "x"}}));
    EXPECT_EQ(message.Calls(), 1);
}

}  // namespace
