/*
 * Runs CloudManager against an emulator over loopback and checks its start-up, table reads,
 * failures, user reuse, push messages and analytics events. The fixture gives each test a fresh
 * emulator and data folder, and the test builds a CloudGame on them. Answers arrive while frames
 * are stepped, so a test waits for a log line, a callback or the emulator's own record before it
 * checks anything. Several then step a few more frames, so that a repeated callback or a late log
 * line would show.
 */
#include "game/cloud/cloud_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "game/foundations/network_services.h"
#include "tests/unit/cloud/cloud_game.h"

namespace {

using game::CloudManager;
using testing_support::CloudGame;
using testing_support::RunningEmulator;
using testing_support::TempFolder;

// Keeps what a read's callback delivered. The callback holds a pointer to this object, so it must
// stay in place until the read is answered. `calls` tells a failed read from one still waiting,
// because `json` and `success` start out with the values a failure gives.
struct Read {
    int calls = 0;
    std::string json;
    bool success = false;
    CloudManager::DataCallback Callback() {
        return [this](const std::string& j, bool s) {
            ++calls;
            json = j;
            success = s;
        };
    }
};

// Both members outlive the CloudGame that a test body creates, so the game closes before its
// emulator and folder go away.
class CloudManagerTest : public ::testing::Test {
protected:
    RunningEmulator emulator;
    TempFolder data;
};

TEST_F(CloudManagerTest, StartsSignsInAndReadsServerTables) {
    CloudGame game(emulator, data.Path());
    ASSERT_TRUE(game.StepUntil([&] { return game.cloud->IsBackendReady(); }));
    EXPECT_EQ(game.readyRaised, 1);
    EXPECT_TRUE(game.Logged("Subscribed to system"));
    EXPECT_TRUE(game.Logged("Backend Ready"));
    // The new user and the push token are waited for separately, as being ready does not promise
    // that either has arrived.
    EXPECT_TRUE(
        game.StepUntil([&] { return game.CountStartingWith("Added new user! ID: ") == 1; }));
    EXPECT_TRUE(game.StepUntil(
        [&] { return game.CountStartingWith("Received Registration Token: ") == 1; }));

    // Two reads in the same frame, and one without a callback.
    Read version, threshold;
    game.cloud->GetData("appVersion", "minVal", version.Callback());
    game.cloud->GetData("tvlValues", "tvlThreshold", threshold.Callback());
    game.cloud->GetData("tvlWheel", "tvl", nullptr);
    ASSERT_TRUE(game.StepUntil([&] { return version.calls && threshold.calls; }));
    // The read without a callback can only be seen through the log, so its answer is awaited
    // there.
    EXPECT_TRUE(game.StepUntil(
        [&] { return game.Logged(R"({"id":"tvl","maxVal":50,"minVal":10,"chance":0.1})"); }));
    game.world.Step(3);
    EXPECT_EQ(version.calls, 1);
    EXPECT_EQ(version.json, "1");
    EXPECT_TRUE(version.success);
    EXPECT_EQ(threshold.calls, 1);
    EXPECT_EQ(threshold.json, R"({"id":"tvlThreshold","val":5000})");
    EXPECT_TRUE(game.Logged("1"));
    EXPECT_EQ(game.readyRaised, 1);
}

TEST_F(CloudManagerTest, FailedReadsGiveEmptyAndFalseOnce) {
    CloudGame game(emulator, data.Path());
    ASSERT_TRUE(game.StepUntil([&] { return game.cloud->IsBackendReady(); }));
    // Only paths under /db/appVersion get the 503, so sign-in is left alone.
    emulator.SetFault({{"prefix", "/db/appVersion"}, {"status", 503}});
    game.world.ExpectError(
        "Backend failed to get data minVal in appVersion: HTTP status 503: injected fault");
    Read faulty;
    game.cloud->GetData("appVersion", "minVal", faulty.Callback());
    ASSERT_TRUE(game.StepUntil([&] { return faulty.calls > 0; }));

    // Sign-in has to be over before the emulator stops, or the stop could cut it off.
    ASSERT_TRUE(
        game.StepUntil([&] { return game.CountStartingWith("Added new user! ID: ") == 1; }));
    emulator.Get().Stop();  // the backend goes away: the read fails instead of waiting
    Read dead;
    game.cloud->GetData("tvlValues", "dailyLogin", dead.Callback());
    ASSERT_TRUE(game.StepUntil([&] { return dead.calls > 0; }));
    // Only the start of the line is matched, because the rest is the reason the connection failed.
    game.ExpectErrorStartingWith("Backend failed to get data dailyLogin in tvlValues: ");

    game.world.Step(3);
    for (const Read* r : {&faulty, &dead}) {
        EXPECT_EQ(r->calls, 1);
        EXPECT_EQ(r->json, "");
        EXPECT_FALSE(r->success);
    }
}

TEST_F(CloudManagerTest, FailedDependencyCheckLeavesTheBackendNeverReady) {
    CloudGame game(emulator, data.Path(), "http://backend.example.com");
    game.world.ExpectError("Could not resolve all Backend dependencies: UnavailableInvalid");
    game.world.ExpectError(
        "Backend failed to get data minVal in appVersion: the backend is not ready");
    // Waits for the dependency check to fail first, so the read below meets a backend already
    // known to be unusable.
    EXPECT_TRUE(
        game.StepUntil([&] { return game.world.LogCapture().Count(engine::LogLevel::Error) > 0; }));
    Read read;
    game.cloud->GetData("appVersion", "minVal", read.Callback());
    game.world.Step(30);
    EXPECT_FALSE(game.cloud->IsBackendReady());
    EXPECT_EQ(game.readyRaised, 0);
    EXPECT_FALSE(game.Logged("Backend Ready"));
    EXPECT_EQ(read.calls, 1);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(game.CountStartingWith("Added new user"), 0);
}

TEST_F(CloudManagerTest, AnExistingBackendUserIsKept) {
    std::string added;
    {
        // The first game is closed at the end of this block, before the second one opens the same
        // data folder.
        CloudGame first(emulator, data.Path());
        ASSERT_TRUE(
            first.StepUntil([&] { return first.CountStartingWith("Added new user! ID: ") == 1; }));
        for (const auto& line : first.world.LogCapture().Lines()) {
            // 20 is the length of "Added new user! ID: ", so what remains is the ID alone.
            if (line.text.starts_with("Added new user! ID: ")) added = line.text.substr(20);
        }
    }
    CloudGame second(emulator, data.Path());
    ASSERT_TRUE(second.StepUntil([&] { return second.cloud->IsBackendReady(); }));
    EXPECT_TRUE(second.Logged("Found backend user " + added));
    second.world.Step(10);
    EXPECT_EQ(second.CountStartingWith("Added new user"), 0);
}

TEST_F(CloudManagerTest, PushDataCountsOnlyWhenTheGameIsInTheBackground) {
    CloudGame game(emulator, data.Path());
    ASSERT_TRUE(game.StepUntil(
        [&] { return game.CountStartingWith("Received Registration Token: ") == 1; }));
    // Posts a push to the system topic until the emulator reports a delivery, as the subscription
    // may not have reached it yet. There are at most 300 tries, with about 0.01 s of frames
    // between them. Given {"wheelReturn":"1"}, the body is
    // {"topic":"system","data":{"wheelReturn":"1"}}.
    auto send = [&](const char* data) {
        const std::string body = std::string(R"({"topic":"system","data":)") + data + "}";
        platform::Json sent = platform::Json::object();
        for (int i = 0; i < 300 && sent.value("delivered", 0) == 0; ++i) {
            if (i) game.StepUntil([] { return false; }, 0.01);
            sent = platform::Json::parse(
                emulator.Call(platform::HttpMethod::Post, "/admin/push", body).body);
        }
    };
    auto received = [&] {
        return game.CountStartingWith("Received a new message from: /topics/system");
    };

    send(R"({"wheelReturn":"1"})");  // in front: only logged
    ASSERT_TRUE(game.StepUntil([&] { return received() == 1; }));
    // From here the game counts as in the background, so the same wheelReturn data that was only
    // logged before should now raise an event.
    game.world.GetEngine().SetFocus(false);
    EXPECT_FALSE(game.cloud->appFocused);
    send("{}");  // nothing to process
    ASSERT_TRUE(game.StepUntil([&] { return received() == 2; }));
    send(R"({"other":"x","wheelReturn":"1"})");
    ASSERT_TRUE(game.StepUntil([&] { return received() == 3; }));
    game.world.Step(3);
    // Three messages arrived, but only the last had both the background and the wheelReturn key.
    EXPECT_EQ(game.CountStartingWith("Logged tapWheelNotif"), 1);

    platform::Json events;
    game.StepUntil([&] {
        events = emulator.Json("/admin/analytics");
        return !events.empty();
    });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "tapWheelNotif");
}

TEST_F(CloudManagerTest, LogEventWritesOneLineAndOneEvent) {
    CloudGame game(emulator, data.Path());
    ASSERT_TRUE(game.StepUntil([&] { return game.cloud->IsBackendReady(); }));
    game.cloud->LogEvent("spinWheel");
    game.cloud->LogEvent("spinPurchase", "cost", "30");
    // No frame is stepped in between: the line is written during the LogEvent call, while the
    // event itself travels to the emulator later.
    EXPECT_TRUE(game.Logged("Logged spinWheel"));
    EXPECT_TRUE(game.Logged("Logged spinPurchase cost 30"));
    platform::Json events;
    game.StepUntil([&] {
        events = emulator.Json("/admin/analytics");
        return events.size() >= 2;
    });
    // Checked before the map is filled, since two events of the same name would collapse into one
    // entry there.
    ASSERT_EQ(events.size(), 2u);
    std::map<std::string, platform::Json> byName;  // two requests: either may land first
    for (const auto& e : events) byName[e["name"]] = e["params"];
    // An event without parameters arrives with an empty object, not null, and the cost below stays
    // the text "30".
    EXPECT_EQ(byName["spinWheel"], platform::Json::object());
    EXPECT_EQ(byName["spinPurchase"], (platform::Json{{"cost", "30"}}));
}

}  // namespace
