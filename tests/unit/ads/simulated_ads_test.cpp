// The simulated ad services: what a headless run scripts and what a window layer sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads.h"

namespace {

using platform::ShowResult;
using platform::SimulatedAdScript;
using platform::SimulatedAdSdk;

// Records every report as one line.
struct RecordingListener : platform::AdListener {
    // Reports of every kind go into one list, so a comparison checks their order across kinds as
    // well as their content.
    std::vector<std::string> calls;
    void OnAdsReady(const std::string& p) override { calls.push_back("ready " + p); }
    void OnAdsError(const std::string& m) override { calls.push_back("error " + m); }
    void OnAdsDidStart(const std::string& p) override { calls.push_back("start " + p); }
    // The result becomes the last word, as in "finish banner failed", so tests can compare
    // outcomes as plain text.
    void OnAdsDidFinish(const std::string& p, ShowResult r) override {
        calls.push_back("finish " + p + " " + std::string(platform::ShowResultName(r)));
    }
    // Hands over the lines and leaves the list empty, so the next Take() returns just what was
    // reported in between.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// The sums used throughout: start-up 0.5 plus load 1 makes a placement ready at 1.5 seconds, and a
// shown ad then lasts 3.
SimulatedAdScript QuickScript() {
    SimulatedAdScript script;
    script.initSeconds = 0.5;
    script.defaults.loadSeconds = 1;
    script.defaults.adSeconds = 3;
    return script;
}

// Time in the SDK moves through Advance, so the tests can stand exactly on either side of a
// deadline without real waiting.
struct SimulatedAdSdkTest : ::testing::Test {
    SimulatedAdSdk sdk{QuickScript()};
    RecordingListener listener;
    void SetUp() override { sdk.AddListener(&listener); }
    // Advances by exactly start-up plus load, 0.5 + 1, and drops what was reported on the way, so
    // a test that begins here compares its own reports alone.
    void Ready() {
        sdk.Initialize("1234567", false);
        sdk.Advance(1.5);
        listener.Take();
    }
};

TEST_F(SimulatedAdSdkTest, PlacementsBecomeReadyAfterStartUpAndLoad) {
    // This placement is due at 0.5 + 2 = 2.5 seconds, one second after those that use the
    // defaults. Its load time counts from the end of start-up, not from the call to Initialize.
    sdk.Script().placements["rewardedVideo"] = {.loadSeconds = 2};
    EXPECT_FALSE(sdk.IsReady("interstatial"));
    sdk.Initialize("1234567", true);
    EXPECT_TRUE(sdk.TestMode());
    // 1.49 is just short of 1.5. The further 0.01 reaches the deadline exactly, and that is
    // enough: a placement is ready at its time, not after it.
    sdk.Advance(1.49);
    EXPECT_FALSE(sdk.IsReady("interstatial"));
    sdk.Advance(0.01);
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_TRUE(sdk.IsReady("interstatial"));
    EXPECT_FALSE(sdk.IsReady("rewardedVideo"));
    sdk.Advance(1);
    EXPECT_TRUE(sdk.IsReady("rewardedVideo"));
    // The second start-up is ignored, as the real service does.
    sdk.Initialize("7654321", false);
    // The first id stays, so a repeated start-up changes no setting that is checked here.
    EXPECT_EQ(sdk.GameId(), "1234567");
}

TEST_F(SimulatedAdSdkTest, ReadyIsReportedOncePerLoadForPlacementsInUse) {
    sdk.Initialize("1234567", false);
    sdk.Show("interstatial");  // too early: fails, and makes the placement known
    sdk.Advance(1.5);
    // The failure comes first because it was already waiting when time moved, while the load ends
    // at 1.5. Ready is reported for this placement because the early Show made it known.
    EXPECT_EQ(listener.Take(),
              (std::vector<std::string>{"finish interstatial failed", "ready interstatial"}));
    // The placement is still loaded and unused, so a further second must not announce it again.
    sdk.Advance(1);
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(SimulatedAdSdkTest, AnInvalidGameIdIsReportedOnceAndNothingFills) {
    sdk.Initialize("12345", false);
    // Both steps go far beyond the 1.5 seconds a valid start would need. There are two of them so
    // that an error repeated on a later Advance would appear as a second line.
    sdk.Advance(5);
    sdk.Advance(5);
    EXPECT_EQ(listener.Take(),
              (std::vector<std::string>{"error Initialization failed: invalid game id \"12345\""}));
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_FALSE(sdk.IsReady("interstatial"));
}

TEST_F(SimulatedAdSdkTest, AShownAdEndsWithTheScriptedResultAfterItsTime) {
    for (ShowResult result : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        // A new SDK and listener for every result, so each pass starts its clock at zero with
        // nothing loaded or reported.
        SimulatedAdSdk local(QuickScript());
        RecordingListener l;
        local.AddListener(&l);
        // The assignment replaces the placement's whole entry, so the times are written out beside
        // the result instead of being left to the script's defaults.
        local.Script().placements["rewardedVideo"] = {
            .loadSeconds = 1, .adSeconds = 3, .result = result};
        local.Initialize("1234567", false);
        local.Advance(1.5);
        local.Show("rewardedVideo");
        EXPECT_TRUE(l.Take().empty()) << "a report never comes inside the call";
        ASSERT_TRUE(local.Showing());
        EXPECT_FALSE(local.IsReady("rewardedVideo"));
        // The start is reported by the first Advance after Show, and that same second already
        // counts towards the ad: elapsed is 1. Two more make 3, the ad's full length, and it ends.
        local.Advance(1);
        EXPECT_EQ(l.Take(), (std::vector<std::string>{"start rewardedVideo"}));
        EXPECT_DOUBLE_EQ(local.Showing()->elapsed, 1);
        local.Advance(2);
        const std::string end =
            "finish rewardedVideo " + std::string(platform::ShowResultName(result));
        EXPECT_EQ(l.Take(), (std::vector<std::string>{end}));
        EXPECT_FALSE(local.Showing());
        // The placement loads again before it can show another.
        EXPECT_FALSE(local.IsReady("rewardedVideo"));
        // The new load takes the full second again, counted from the end of the ad.
        local.Advance(1);
        EXPECT_TRUE(local.IsReady("rewardedVideo"));
    }
}

TEST_F(SimulatedAdSdkTest, SkipEndsTheShowingAdAsSkipped) {
    Ready();
    // With no ad on screen there is nothing to skip, and the call says so by returning false.
    EXPECT_FALSE(sdk.Skip());
    sdk.Show("interstatial");
    // Half a second into an ad of 3, so the end reported below can only come from the skip. It
    // arrives with the next Advance, like the other reports.
    sdk.Advance(0.5);
    EXPECT_TRUE(sdk.Skip());
    sdk.Advance(0.01);
    EXPECT_EQ(listener.Take(),
              (std::vector<std::string>{"start interstatial", "finish interstatial skipped"}));
}

TEST_F(SimulatedAdSdkTest, AnAdThatCannotShowFailsOnTheNextAdvance) {
    sdk.Script().placements["rewardedVideo"] = {.fill = false};
    Ready();
    sdk.Show("rewardedVideo");  // never fills
    sdk.Show("interstatial");
    // The three requests are made without advancing in between, so the second ad is already
    // showing when this one is refused.
    sdk.Show("banner");  // another ad is on screen
    sdk.Advance(0.01);
    // Reports follow the order of the requests. The refused Show still made "banner" known, and
    // since it had loaded by then, its ready line comes last.
    EXPECT_EQ(listener.Take(),
              (std::vector<std::string>{"finish rewardedVideo failed", "start interstatial",
                                        "finish banner failed", "ready banner"}));
    // Refused requests are recorded too, so the list tells what was asked for, not what was shown.
    EXPECT_EQ(sdk.ShowRequests(),
              (std::vector<std::string>{"rewardedVideo", "interstatial", "banner"}));
    EXPECT_EQ(sdk.Showing()->placementId, "interstatial");
}

TEST_F(SimulatedAdSdkTest, ABannerIsLoadedShownHiddenAndDiscarded) {
    sdk.ShowBanner("banner");  // not started yet
    // An Advance of zero seconds still delivers waiting reports, so a test can collect them
    // without moving the clock.
    sdk.Advance(0);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"error Banner banner is not available"}));
    Ready();
    sdk.SetBannerPosition(platform::BannerPosition::TopLeft);
    sdk.ShowBanner("banner");
    ASSERT_TRUE(sdk.Banner());
    EXPECT_TRUE(sdk.Banner()->visible);
    EXPECT_EQ(sdk.Banner()->position, platform::BannerPosition::TopLeft);
    // False hides the banner but keeps it loaded, so the next ShowBanner brings it back and the
    // load count stays at 1. True further down discards it, and showing it again needs a second
    // load.
    sdk.HideBanner(false);
    EXPECT_TRUE(sdk.IsBannerLoaded());
    EXPECT_FALSE(sdk.Banner()->visible);
    sdk.ShowBanner("banner");  // the same banner comes back
    EXPECT_EQ(sdk.BannersLoaded(), 1);
    sdk.HideBanner(true);
    EXPECT_FALSE(sdk.IsBannerLoaded());
    sdk.ShowBanner("banner");
    EXPECT_EQ(sdk.BannersLoaded(), 2);
}

TEST_F(SimulatedAdSdkTest, AListenerRemovedDuringAReportIsNotCalledAgain) {
    struct SelfRemoving : RecordingListener {
        SimulatedAdSdk* sdk = nullptr;
        void OnAdsDidFinish(const std::string& p, ShowResult r) override {
            RecordingListener::OnAdsDidFinish(p, r);
            // Removal happens while the SDK is in the middle of delivering, with another report
            // still waiting, so the delivery has to cope with its listeners changing under it.
            sdk->RemoveListener(this);
        }
    } self;
    self.sdk = &sdk;
    sdk.AddListener(&self);
    sdk.Show("a");
    sdk.Show("b");
    // Both requests fail because the SDK was never started, and one Advance delivers both
    // failures. The listener that removed itself misses the second; the fixture's own still
    // receives the two.
    sdk.Advance(0);
    EXPECT_EQ(self.calls, (std::vector<std::string>{"finish a failed"}));
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"finish a failed", "finish b failed"}));
}

TEST(SimulatedAdScriptTest, ReadsOverridesAndNamesTheBadValue) {
    std::string error;
    auto script = SimulatedAdScript::FromJson(platform::Json::parse(R"({
        "initSeconds": 0, "adSeconds": 2, "result": "skipped",
        "placements": { "rewardedVideo": { "result": "failed", "fill": false } },
        "partnerBanner": { "loadSeconds": 3, "fill": false } })"),
                                              &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->initSeconds, 0);
    // A placement the script does not name takes the top-level values, here the result "skipped".
    EXPECT_EQ(script->For("interstatial").result, ShowResult::Skipped);
    // A named placement starts from the defaults of the script.
    EXPECT_EQ(script->For("rewardedVideo").adSeconds, 2);
    EXPECT_EQ(script->For("rewardedVideo").result, ShowResult::Failed);
    EXPECT_FALSE(script->For("rewardedVideo").fill);
    // The partner banner has its own load time and fill flag, separate from the placements and
    // their defaults.
    EXPECT_EQ(script->partnerLoadSeconds, 3);
    EXPECT_FALSE(script->partnerFill);

    // Each message starts with the path to the bad value, down to the placement's name and field.
    // Values are not converted: a fill of 1 is refused, although it could pass for true.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"adSeconds": -1})", "simulation.adSeconds is a number of seconds, 0 or more"},
        {R"({"result": "won"})", R"(simulation.result is one of "finished", "skipped", "failed")"},
        {R"({"placements": {"banner": {"fill": 1}}})",
         "simulation.placements.banner.fill is true or false"},
        {R"({"placements": []})", "simulation.placements is an object of placement scripts"},
        {R"({"initSeconds": "soon"})", "simulation.initSeconds is a number of seconds, 0 or more"},
        {R"([])", "simulation is an object"},
    };
    for (const auto& [json, why] : bad) {
        // Emptied before each case, so a message left by the one before cannot satisfy the
        // comparison.
        error.clear();
        EXPECT_FALSE(SimulatedAdScript::FromJson(platform::Json::parse(json), &error)) << json;
        EXPECT_EQ(error, why);
    }
}

// ---------------------------------------------------------------------------------------

struct PartnerSdkTest : ::testing::Test {
    platform::SimulatedPartnerBannerSdk sdk;
    std::vector<std::string> calls;
    // Every call makes its own client and drops that handle on return; the banner goes on working
    // without it. Banners made here write to the same list, so a test with two of them sees their
    // reports mixed in order of arrival.
    std::shared_ptr<platform::PartnerBanner> Banner(const std::string& placement) {
        auto client = sdk.CreateClient("1234567890123");
        auto banner =
            client->CreateBanner(placement, 320, 50, platform::PartnerBannerPosition::BottomCenter);
        // The handlers are matched by position: loaded, failed, displayed, tapped. Swapping two of
        // the same signature would still compile and record the wrong word.
        banner->SetHandlers({[this] { calls.push_back("loaded"); },
                             [this](const std::string& e) { calls.push_back("failed " + e); },
                             [this] { calls.push_back("displayed"); },
                             [this] { calls.push_back("tap"); }});
        return banner;
    }
};

TEST_F(PartnerSdkTest, ClientKeepsItsAppIdAndLogLevel) {
    auto client = sdk.CreateClient("1234567890123");
    client->SetLogLevel(platform::PartnerLogLevel::Debug);
    // The SDK keeps a view of the clients it creates, so a setting made through the returned
    // handle can be read back here.
    ASSERT_EQ(sdk.Clients().size(), 1u);
    EXPECT_EQ(sdk.Clients()[0]->AppId(), "1234567890123");
    EXPECT_EQ(sdk.Clients()[0]->LogLevel(), platform::PartnerLogLevel::Debug);
}

TEST_F(PartnerSdkTest, ABannerLoadsAfterItsDelayAndReportsTaps) {
    auto banner = Banner("9876543210987");
    // The banner exists but has not been loaded, so there is nothing to tap yet.
    EXPECT_FALSE(sdk.Tap("9876543210987"));
    banner->Load();
    // The partner's default load time is 0.5 seconds: 0.49 brings nothing, and the last 0.01
    // brings both reports in one Advance, loaded before displayed.
    sdk.Advance(0.49);
    EXPECT_TRUE(calls.empty());
    sdk.Advance(0.01);
    EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "displayed"}));
    ASSERT_EQ(sdk.Banners().size(), 1u);
    EXPECT_EQ(sdk.Banners()[0].width, 320);
    EXPECT_TRUE(sdk.Banners()[0].displayed);
    // Unlike loading, a tap calls its handler at once, without an Advance.
    EXPECT_TRUE(sdk.Tap("9876543210987"));
    EXPECT_EQ(calls.back(), "tap");
    banner->Destroy();
    EXPECT_TRUE(sdk.Banners().empty());
    EXPECT_FALSE(sdk.Tap("9876543210987"));
}

TEST_F(PartnerSdkTest, WithoutFillTheLoadFailsAndADestroyedBannerStaysQuiet) {
    sdk.Script().partnerFill = false;
    auto failing = Banner("1");
    auto destroyed = Banner("2");
    failing->Load();
    destroyed->Load();
    // Destroyed while its load is still pending. One second is past the 0.5 that both loads need,
    // so the single failure in the shared list shows that the pending load was dropped without a
    // report.
    destroyed->Destroy();
    sdk.Advance(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"failed No fill"}));
}

}  // namespace
