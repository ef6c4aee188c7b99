// Awaitable requests: a routine awaits HTTP answers in turn.
#include "engine/core/requests.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

// Keeps each callback until the test answers it.
class HeldHttp : public platform::HttpClient {
public:
    // Both vectors grow together, so index i in Answer means the i-th request sent.
    void Send(platform::HttpRequest request, platform::HttpCallback callback) override {
        urls.push_back(request.url);
        held.push_back(std::move(callback));
    }
    // Here 200 alone counts as success; 503, for example, becomes HttpError. Answered callbacks
    // stay in the list, which keeps later indices stable, and at() throws for a request that was
    // not sent.
    void Answer(size_t i, long status, std::string body) {
        platform::HttpResponse r;
        r.outcome = status == 200 ? platform::HttpResponse::Outcome::Success
                                  : platform::HttpResponse::Outcome::HttpError;
        r.status = status;
        r.body = std::move(body);
        held.at(i)(r);
    }
    std::vector<std::string> urls;
    std::vector<platform::HttpCallback> held;
};

class Requester : public engine::Component {
public:
    std::vector<std::string> log;

    // The coroutine keeps only a reference to `http`, so the client must live until the routine
    // has ended or been stopped. The log entries end with the frame in which the routine resumed.
    engine::Routine FetchTwice(platform::HttpClient& http) {
        platform::HttpRequest request;
        request.url = "http://127.0.0.1/GetTime";
        platform::HttpResponse first = co_await engine::Fetch(http, request);
        log.push_back(std::to_string(first.status) + " " + first.body + " @" + Frame());
        request.url = "http://127.0.0.1/Other";
        platform::HttpResponse second = co_await engine::Fetch(http, request);
        log.push_back(std::to_string(second.status) + " " + second.body + " @" + Frame());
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
    // With no answer the routine stays at its first Fetch, however many frames pass, so one
    // request is on record.
    world.Step(3);
    ASSERT_EQ(http.urls, std::vector<std::string>{"http://127.0.0.1/GetTime"});
    http.Answer(0, 200, "2026-12-24T09:00:00Z");
    // Answer does not resume the routine on the spot. It goes on in the next step, which is why
    // the log shows answeredAt + 1.
    const long answeredAt = Frame();
    world.Step();
    ASSERT_EQ(http.urls.size(), 2u) << "the second request follows the first answer";
    http.Answer(1, 503, "busy");
    // The second answer came during frame answeredAt + 1, so its entry carries answeredAt + 2.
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
    // The second request would follow the first await, which the stopped routine did not get past.
    EXPECT_EQ(http.urls.size(), 1u);
}

}  // namespace
