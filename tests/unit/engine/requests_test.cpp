// Awaitable requests: a routine awaits an HTTP answer or a backend read and reads it.
#include "engine/requests.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/engine.h"
#include "engine/scene.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

// Keeps each callback until the test answers it.
class HeldHttp : public platform::HttpClient {
public:
    // Returns without answering, so the routine stays suspended until Answer is called. Entry i of
    // urls and of held belong to the same request.
    void Send(platform::HttpRequest request, platform::HttpCallback callback) override {
        urls.push_back(request.url);
        held.push_back(std::move(callback));
    }
    // Just status 200 makes a success; 503, for example, gives HttpError but still carries its
    // status and body to the routine.
    void Answer(size_t i, long status, std::string body) {
        platform::HttpResponse r;
        r.outcome = status == 200 ? platform::HttpResponse::Outcome::Success
                                  : platform::HttpResponse::Outcome::HttpError;
        r.status = status;
        r.body = std::move(body);
        // Runs the callback on the caller's thread; at() throws when request i has not been sent
        // yet.
        held.at(i)(r);
    }
    std::vector<std::string> urls;
    std::vector<platform::HttpCallback> held;
};

// Answers reads on a thread of its own, as the real backend does.
class ThreadedBackend : public platform::Backend {
public:
    // Destroying a std::thread that is still joinable ends the program, and joining also makes
    // sure each callback has returned before the backend goes.
    ~ThreadedBackend() override {
        for (auto& t : threads) t.join();
    }
    void GetValue(const platform::DatabaseReference& at,
                  std::function<void(const platform::DatabaseResult&)> done) override {
        const std::string path = at.Path();
        // Both are captured by value because the thread can run on after GetValue has returned.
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
        // Set on the calling thread before the new one starts, so the test can read it without a
        // lock.
        written = at.Path() + "=" + json;
        threads.emplace_back([done] { done({true, false, "", ""}); });
    }
    // Answers before it returns, unlike the two calls above, so the awaiting code also meets an
    // answer that comes inside the call.
    void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
        done(platform::DependencyStatus::Available);
    }
    void SetDatabaseUrl(std::string) override {}
    std::optional<std::string> CurrentUserId() const override { return std::nullopt; }
    // Never calls back, so a routine here must not wait for a sign-in.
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

    // http is held by reference across the waits, so it must outlive the routine. Each log entry
    // ends with the frame in which the routine resumed.
    engine::Routine FetchTwice(platform::HttpClient& http) {
        platform::HttpRequest request;
        request.url = "http://127.0.0.1/GetTime";
        platform::HttpResponse first = co_await engine::Fetch(http, request);
        log.push_back(std::to_string(first.status) + " " + first.body + " @" + Frame());
        request.url = "http://127.0.0.1/Other";
        platform::HttpResponse second = co_await engine::Fetch(http, request);
        log.push_back(std::to_string(second.status) + " " + second.body + " @" + Frame());
    }
    engine::Routine ReadThenWrite(platform::Backend& backend) {
        // The parts join to appVersion/minVal, the one path ThreadedBackend answers with a value;
        // the missing one below takes the failure branch.
        const platform::DatabaseReference minVal{{"appVersion", "minVal"}};
        platform::DatabaseResult read = co_await engine::ReadValue(backend, minVal);
        log.push_back(read.ok ? "read " + read.json : "failed");
        const platform::DatabaseReference missing{{"nothing"}};
        platform::DatabaseResult none = co_await engine::ReadValue(backend, missing);
        log.push_back(none.ok ? "read" : "failed: " + none.error);
        platform::DatabaseResult wrote =
            co_await engine::WriteRawJson(backend, minVal, std::string("4"));
        log.push_back(wrote.ok ? "wrote" : "write failed");
        platform::DependencyStatus status = co_await engine::CheckDependencies(backend);
        log.push_back(std::string(platform::DependencyStatusName(status)));
    }

private:
    static std::string Frame() { return std::to_string(engine::GetTime().frameCount); }
};

struct RequestsTest : ::testing::Test {
    TestWorld world;
    Requester* requester = nullptr;
    void SetUp() override {
        world.AddScene("S", R"({ "objects": [ { "name": "R" } ] })");
        requester = world.LoadScene("S").Find("R")->AddComponent<Requester>();
    }
    long Frame() { return world.GetEngine().GetTime().frameCount; }
};

TEST_F(RequestsTest, ARoutineAwaitsHttpAnswersInTurn) {
    HeldHttp http;
    requester->StartRoutine(requester->FetchTwice(http));
    // Three frames without an answer must not move the routine on to its second request.
    world.Step(3);
    ASSERT_EQ(http.urls, std::vector<std::string>{"http://127.0.0.1/GetTime"});
    http.Answer(0, 200, "2026-12-24T09:00:00Z");
    // Answers arrive between frames and the routine resumes in the next Step: answered at frame 4,
    // it logs @5, and the second answer gives @6.
    const long answeredAt = Frame();
    world.Step();
    ASSERT_EQ(http.urls.size(), 2u) << "the second request follows the first answer";
    http.Answer(1, 503, "busy");
    world.Step();
    EXPECT_EQ(requester->log, (std::vector<std::string>{
                                  "200 2026-12-24T09:00:00Z @" + std::to_string(answeredAt + 1),
                                  "503 busy @" + std::to_string(answeredAt + 2)}));
}

TEST_F(RequestsTest, AnAnswerAfterTheRoutineStoppedIsDropped) {
    HeldHttp http;
    const engine::RoutineId id = requester->StartRoutine(requester->FetchTwice(http));
    world.Step();
    requester->StopRoutine(id);
    http.Answer(0, 200, "late");  // the routine's frame is gone; the answer has nowhere to go
    world.Step(2);
    EXPECT_TRUE(requester->log.empty());
    // A second URL would show that the late answer had resumed the routine.
    EXPECT_EQ(http.urls.size(), 1u);
}

TEST_F(RequestsTest, BackendAnswersFromItsThreadResumeOnTheMainOne) {
    ThreadedBackend backend;
    requester->StartRoutine(requester->ReadThenWrite(backend));
    // The answers come at times the test does not control, so it steps until four entries are in;
    // the limit of 600 turns a lost answer into a failed test instead of a hang.
    for (int i = 0; i < 600 && requester->log.size() < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.Step();
    }
    EXPECT_EQ(requester->log,
              (std::vector<std::string>{"read 3", "failed: no such path", "wrote", "Available"}));
    EXPECT_EQ(backend.written, "appVersion/minVal=4");
}

}  // namespace
