// The backend's awaitable requests: a routine awaits reads and writes answered on the
// backend's thread, and resumes on the main one.
#include "game/cloud/backend_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"

namespace {

// Answers reads on a thread of its own, as the real backend does.
class ThreadedBackend : public platform::Backend {
public:
    // Joins every answering thread, since destroying a std::thread that is still joinable ends the
    // program. The join also keeps `written` alive until the last answer has been given.
    ~ThreadedBackend() override {
        for (auto& t : threads) t.join();
    }
    void GetValue(const platform::DatabaseReference& at,
                  std::function<void(const platform::DatabaseResult&)> done) override {
        const std::string path = at.Path();
        // The thread can outlive this call, so it takes copies of the path and the callback and
        // never touches `at`.
        threads.emplace_back([path, done] {
            platform::DatabaseResult result;
            result.ok = path == "appVersion/minVal";
            result.json = result.ok ? "3" : "";
            result.error = result.ok ? "" : "no such path";
            done(result);
        });
    }
    void SetRawJsonValue(const platform::DatabaseReference& at, std::string json,
                         std::function<void(const platform::DatabaseResult&)> done) override {
        // Set on the calling thread before the answering one starts, so the test can read it
        // without a lock.
        written = at.Path() + "=" + json;
        threads.emplace_back([done] { done({true, false, "", ""}); });
    }
    // Answers before the call returns, on the caller's own thread, unlike the reads and writes
    // above.
    void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
        done(platform::DependencyStatus::Available);
    }
    void SetDatabaseUrl(std::string) override {}
    std::optional<std::string> CurrentUserId() const override { return std::nullopt; }
    void SignInAnonymously(std::function<void(const platform::SignInResult&)>) override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string, platform::PushData) override {}
    void SetPushHandlers(TokenHandler, MessageHandler) override {}
    void SubscribeTopic(std::string) override {}

    std::vector<std::thread> threads;
    std::string written;
};

class Requester : public engine::Component {
public:
    std::vector<std::string> log;

    // Each await finishes before the next request is made, so the log lines keep this order and
    // their number shows how far the routine got. The log has no lock: it relies on the routine
    // resuming on the thread that steps the world.
    engine::Routine ReadThenWrite(platform::Backend& backend) {
        const platform::DatabaseReference minVal{{"appVersion", "minVal"}};
        platform::DatabaseResult read = co_await game::ReadValue(backend, minVal);
        log.push_back(read.ok ? "read " + read.json : "failed");
        const platform::DatabaseReference missing{{"nothing"}};
        platform::DatabaseResult none = co_await game::ReadValue(backend, missing);
        log.push_back(none.ok ? "read" : "failed: " + none.error);
        platform::DatabaseResult wrote =
            co_await game::WriteRawJson(backend, minVal, std::string("4"));
        log.push_back(wrote.ok ? "wrote" : "write failed");
        platform::DependencyStatus status = co_await game::CheckDependencies(backend);
        log.push_back(std::string(platform::DependencyStatusName(status)));
    }
};

TEST(BackendRequestsTest, AnswersFromTheBackendsThreadResumeOnTheMainOne) {
    testing_support::TestWorld world;
    world.AddScene("S", R"({ "objects": [ { "name": "R" } ] })");
    auto* requester = world.LoadScene("S").Find("R")->AddComponent<Requester>();

    ThreadedBackend backend;
    requester->StartRoutine(requester->ReadThenWrite(backend));
    // The sleep gives the backend's threads time to answer and the step lets the routine resume.
    // Four lines mean it has finished; after 600 rounds the loop gives up, and the comparison
    // below fails instead of the test hanging.
    for (int i = 0; i < 600 && requester->log.size() < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.Step();
    }
    EXPECT_EQ(requester->log,
              (std::vector<std::string>{"read 3", "failed: no such path", "wrote", "Available"}));
    EXPECT_EQ(backend.written, "appVersion/minVal=4");
}

}  // namespace
