// The ad manager over the simulated SDKs, in a headless world.
#include "game/ads/ad_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/ad_services.h"
#include "tests/support/shipped_game.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

using game::AdManager;
using game::AdServices;
using game::AdSettings;
using game::ShowResult;

// Checks how the ad manager gates, shows and reports ads by running it in a test world against
// simulated SDKs. The fixture registers the simulated services, loads the one-object scene below,
// steps a frame so that the manager starts, and then collects the results it announces. From there
// a test advances simulated time and compares the manager's answers with what the SDK recorded,
// which tells a refusal by the manager from an SDK with nothing to show. The services have to be
// registered before the scene loads, because a manager that finds none falls back to simulated
// ones with default timings. The last cases need no fixture: they cover that fallback, the parsing
// of settings, and the shipped boot scene.
constexpr const char* kBoot =
    R"({ "objects": [ { "name": "Ads", "components": [ { "type": "AdManager",
    "adCooldownTime": 60, "mainInterstatialTrigger": 4, "deathInterstatialTrigger": 3, "rewardedCap": 15,
    "googleId": "1112223", "PartnerBannerAppId": "1000000000001", "PartnerBannerPlacementId": "1000000000002" } ] } ] })";

// Initialising and loading take 0.1 s each, so an ad is ready about 0.2 s after the start and runs
// 0.5 s once shown. The waits in BootReady and Watch are sized to these times; raise one here and
// they must grow too.
AdSettings QuickSettings() {
    AdSettings settings;
    settings.simulation.initSeconds = 0.1;
    settings.simulation.defaults.loadSeconds = 0.1;
    settings.simulation.defaults.adSeconds = 0.5;
    return settings;
}

// The three pointers are borrowed from the engine inside world and are set by Boot. onFinished
// stays the last member: members are destroyed in reverse order, so the connection goes before
// results, which its callback writes to, and before world.
struct AdManagerTest : ::testing::Test {
    TestWorld world;
    AdServices* services = nullptr;
    platform::SimulatedAdSdk* sdk = nullptr;
    AdManager* ads = nullptr;
    std::vector<ShowResult> results;
    engine::ScopedConnection onFinished;

    // Must run before a test touches services, sdk or ads, which are null until then. Tests that
    // need special SDK behaviour pass their own settings, since the manager initialises the SDK as
    // it starts.
    void Boot(AdSettings settings = QuickSettings(), const char* scene = kBoot) {
        world.GetEngine().AddSystem(AdServices::CreateSimulated(std::move(settings)));
        services = world.GetEngine().GetSystem<AdServices>();
        sdk = services->Simulated();
        world.AddScene("Boot", scene);
        world.LoadScene("Boot");
        world.Step();  // the manager starts
        ads = AdManager::Instance();
        // On a null manager this returns from Boot, so the connection below is not attempted.
        ASSERT_NE(ads, nullptr);
        onFinished =
            ads->OnAdFinished.Sink().Connect([this](ShowResult r) { results.push_back(r); });
    }
    // For tests that begin with a loaded ad. 0.3 s covers 0.1 s of initialising plus 0.1 s of
    // loading; settings that keep rewardedVideo from filling have to go through Boot instead.
    void BootReady(AdSettings settings = QuickSettings()) {
        Boot(std::move(settings));
        world.RunFor(0.3);
        ASSERT_TRUE(sdk->IsReady("rewardedVideo"));
    }
    // Shows an ad and lets it run to its end.
    void Watch(const std::string& placement, bool ignoreCooldown = true) {
        ads->ShowAd(placement, ignoreCooldown);
        // The ad ends after 0.5 s, and the remaining 0.2 s lets the placement load its next ad
        // (0.1 s), so calls to Watch can follow one another directly.
        world.RunFor(0.7);
    }
};

TEST_F(AdManagerTest, StartsBothSdksLiveWithTheAuthoredIds) {
    Boot();
    EXPECT_TRUE(sdk->InitializeCalled());
    EXPECT_EQ(sdk->GameId(), "1112223");
    EXPECT_FALSE(sdk->TestMode());
    EXPECT_FALSE(ads->testMode);
    // Set at start, then grown by the frame it started in.
    EXPECT_FLOAT_EQ(ads->currAdCooldown, ads->adCooldownTime + TestWorld::kFrameTime);
    // Also the value of mainInterstatialTrigger in kBoot; the accessor spells the name differently
    // from the scene key.
    EXPECT_EQ(ads->MainInsterstatialTrigger(), 4);
    EXPECT_EQ(ads->DeathInterstatialTrigger(), 3);
    ASSERT_NE(ads->PartnerBanner(), nullptr);
    EXPECT_EQ(ads->PartnerBanner()->AppId(), "1000000000001");
    EXPECT_EQ(ads->PartnerBanner()->LogLevel(), platform::PartnerLogLevel::Debug);
    // A static member, read through the class and not through the instance, so it is shared by
    // every manager in the process and set again by each start.
    EXPECT_EQ(AdManager::PartnerBannerPlacementId, "1000000000002");
}

// Uses the same scene as the test above, so ids that differ from kBoot can only have come from the
// settings.
TEST_F(AdManagerTest, ConfiguredIdsReplaceTheAuthoredOnes) {
    std::string error;
    auto settings = AdSettings::FromConfig(platform::Json::parse(R"({ "ads": {
        "googleId": "7654321", "partnerBannerAppId": "2222222222222", "partnerBannerPlacementId": "3333333333333" } })"),
                                           &error);
    // On failure settings is empty and error says why; it must not be dereferenced before this
    // check.
    ASSERT_TRUE(settings) << error;
    Boot(std::move(*settings));
    EXPECT_EQ(sdk->GameId(), "7654321");
    EXPECT_EQ(ads->PartnerBanner()->AppId(), "2222222222222");
    EXPECT_EQ(AdManager::PartnerBannerPlacementId, "3333333333333");
}

// The cap in kBoot is 15. Three interstitials leave the count at 0, 14 rewarded ads leave one
// offer, and the 15th closes them.
TEST_F(AdManagerTest, TheRewardedCapEndsRewardedOffersButNotInterstitials) {
    BootReady();
    for (int i = 0; i < 3; ++i) Watch("interstatial");
    EXPECT_EQ(ads->currRewardedCount, 0);
    for (int i = 0; i < 14; ++i) Watch("rewardedVideo");
    EXPECT_TRUE(ads->IsAdReady("rewardedVideo", true));
    Watch("rewardedVideo");
    // The SDK still has a rewarded ad loaded, so the refusal on the next line comes from the
    // manager's cap and not from an empty placement.
    EXPECT_TRUE(sdk->IsReady("rewardedVideo"));
    EXPECT_FALSE(ads->IsAdReady("rewardedVideo", true));
    EXPECT_TRUE(ads->IsAdReady("interstatial", true));
    // 18 ads were watched, but only the 15 rewarded ones are announced to listeners.
    EXPECT_EQ(results.size(), 15u);
}

// The cooldown runs from the ShowAd call, not from the end of the ad. Watch uses 0.7 s, 59.2 s
// more make 59.9 s, and the last 0.15 s reach 60.05 s, just past the 60 s limit. Counted from the
// ad's end at 0.5 s it would be only 59.55 s, and the final check would fail.
TEST_F(AdManagerTest, TheCooldownHoldsBackAdsThatHonourIt) {
    BootReady();
    EXPECT_TRUE(ads->IsAdReady("interstatial", false)) << "the first one may show at once";
    Watch("interstatial", false);
    EXPECT_FALSE(ads->IsAdReady("interstatial", false));
    // The placement has already refilled, so the cooldown alone caused the refusal above.
    EXPECT_TRUE(ads->IsAdReady("interstatial", true));

    world.ExpectError("AD: interstatial not ready");
    ads->ShowAd("interstatial", false);
    EXPECT_EQ(sdk->ShowRequests().size(), 1u) << "a refused request shows nothing";
    world.RunFor(59.2);  // 59.9 s since the ad
    EXPECT_FALSE(ads->IsAdReady("interstatial", false));
    world.RunFor(0.15);
    EXPECT_TRUE(ads->IsAdReady("interstatial", false));
}

TEST_F(AdManagerTest, EveryRewardedEndReachesListenersAndInterstitialsStayQuiet) {
    struct Case {
        const char* placement;
        ShowResult result;
        std::vector<ShowResult> heard;
    };
    // Each row is a placement, the outcome the SDK is told to give, and the results listeners
    // should hear. The interstitial rows hear nothing, yet their failure must still be logged.
    const Case cases[] = {
        {"rewardedVideo", ShowResult::Finished, {ShowResult::Finished}},
        {"rewardedVideo", ShowResult::Skipped, {ShowResult::Skipped}},
        {"rewardedVideo", ShowResult::Failed, {ShowResult::Failed}},
        {"interstatial", ShowResult::Finished, {}},
        {"interstatial", ShowResult::Failed, {}},
    };
    BootReady();
    world.ExpectError("rewardedVideo ad failed!");
    world.ExpectError("interstatial ad failed!");
    for (const Case& c : cases) {
        // Results and log are both emptied for each row; otherwise an earlier row's "ad failed!"
        // line would satisfy or break the checks of a later one.
        results.clear();
        world.LogCapture().Clear();
        // The assignment replaces the placement's whole script, so the short times are given
        // again. An ad is already loaded at this point, so this also relies on the result being
        // taken from the script after loading.
        sdk->Script().placements[c.placement] = {
            .loadSeconds = 0.1, .adSeconds = 0.5, .result = c.result};
        Watch(c.placement);
        EXPECT_EQ(results, c.heard) << c.placement << " " << platform::ShowResultName(c.result);
        const std::string skipped = std::string(c.placement) + " ad skipped";
        const std::string failed = std::string(c.placement) + " ad failed!";
        // Comparing with a condition checks both directions: the line is present for a skipped ad
        // and absent for the other outcomes.
        EXPECT_EQ(world.LogCapture().Contains(engine::LogLevel::Info, skipped),
                  c.result == ShowResult::Skipped);
        EXPECT_EQ(world.LogCapture().Contains(engine::LogLevel::Error, failed),
                  c.result == ShowResult::Failed);
    }
}

TEST_F(AdManagerTest, IgnoringTheCooldownHandsTheAdToTheSdkEvenWhenNotReady) {
    AdSettings settings = QuickSettings();
    // An unfilled placement never becomes ready, which is why this test calls Boot and waits by
    // itself.
    settings.simulation.placements["rewardedVideo"] = {.fill = false};
    Boot(std::move(settings));
    world.RunFor(0.3);
    world.ExpectError("rewardedVideo ad failed!");
    Watch("rewardedVideo");
    EXPECT_EQ(sdk->ShowRequests(), (std::vector<std::string>{"rewardedVideo"}));
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed}));
    // The count goes up for a rewarded ad that was handed over and failed, not just for one
    // watched to the end.
    EXPECT_EQ(ads->currRewardedCount, 1);
}

TEST_F(AdManagerTest, DisabledAdsStopBannersAndOffersButNotInterstitials) {
    BootReady();
    ads->disableAds = true;
    EXPECT_FALSE(ads->IsAdReady("rewardedVideo", true));
    ads->ShowBannerAd(0);
    // Two frames are enough for a banner with no delay to load, as the repeated-request test
    // shows, so its absence here is due to disableAds.
    world.Step(2);
    EXPECT_FALSE(sdk->IsBannerLoaded());
    ads->ShowAd("interstatial", true);
    EXPECT_EQ(sdk->ShowRequests(), (std::vector<std::string>{"interstatial"}));
}

TEST_F(AdManagerTest, BannerShowsAtTheBottomAfterItsDelay) {
    BootReady();
    ads->ShowBannerAd(2);
    // Checks on both sides of the 2 s delay: at 1.9 s nothing is loaded, at 2.05 s the banner is
    // up.
    world.RunFor(1.9);
    EXPECT_FALSE(sdk->IsBannerLoaded());
    world.RunFor(0.15);
    ASSERT_TRUE(sdk->Banner());
    EXPECT_TRUE(sdk->Banner()->visible);
    EXPECT_EQ(sdk->Banner()->placementId, "banner");
    EXPECT_EQ(sdk->Banner()->position, platform::BannerPosition::BottomCenter);
    // The argument chooses between hiding, which keeps the banner loaded, and discarding it.
    ads->HideBannerAd(false);
    EXPECT_TRUE(sdk->IsBannerLoaded());
    EXPECT_FALSE(sdk->Banner()->visible);
    ads->HideBannerAd(true);
    EXPECT_FALSE(sdk->IsBannerLoaded());
}

TEST_F(AdManagerTest, RepeatedBannerRequestsLeaveOneFreshBanner) {
    BootReady();
    ads->ShowBannerAd(0);
    ads->ShowBannerAd(0);  // in the same frame: the pending one is replaced
    world.Step(2);
    // BannersLoaded is a running total and does not drop when a banner is discarded, so it reads 1
    // here and 2 after the later request.
    EXPECT_EQ(sdk->BannersLoaded(), 1);
    ads->ShowBannerAd(0);  // later: the loaded one is discarded first
    EXPECT_FALSE(sdk->IsBannerLoaded());
    world.Step(2);
    EXPECT_EQ(sdk->BannersLoaded(), 2);
    EXPECT_TRUE(sdk->Banner()->visible);
}

TEST_F(AdManagerTest, AHideCancelsABannerStillWaitingForItsDelay) {
    BootReady();
    ads->ShowBannerAd(1);
    world.RunFor(0.5);
    ads->HideBannerAd(true);
    // Runs to 1.5 s, well past the 1 s delay, so a request that survived the hide would have shown
    // its banner.
    world.RunFor(1);
    EXPECT_FALSE(sdk->IsBannerLoaded());
}

TEST_F(AdManagerTest, ABannerRequestBeforeTheBannerIsReadyIsDropped) {
    Boot();
    ads->ShowBannerAd(0);
    // The SDK becomes ready during this wait, which shows that the early request was not kept for
    // later.
    world.RunFor(0.5);
    EXPECT_FALSE(sdk->IsBannerLoaded());
}

TEST_F(AdManagerTest, SdkErrorsAreLogged) {
    // Declared before Boot because initialisation starts there.
    world.ExpectError("Initialization failed: invalid game id \"12\"");
    Boot(
        QuickSettings(),
        R"({ "objects": [ { "name": "Ads", "components": [ { "type": "AdManager", "googleId": "12" } ] } ] })");
    world.RunFor(0.2);
    EXPECT_TRUE(world.LogCapture().Contains(engine::LogLevel::Error,
                                            "Initialization failed: invalid game id \"12\""));
    EXPECT_FALSE(ads->IsAdReady("rewardedVideo", true));
}

TEST_F(AdManagerTest, AnAdEndingAfterTheManagerIsGoneReachesNobody) {
    BootReady();
    ads->ShowAd("rewardedVideo", true);
    world.GetEngine().Scenes().UnloadSceneAsync("Boot");
    // Long enough for the 0.5 s ad to end in the SDK, which the engine keeps after the scene is
    // gone. ads points to an object of the unloaded scene, so the checks below use the static
    // IsShuttingDown and sdk.
    world.RunFor(1);
    EXPECT_TRUE(AdManager::IsShuttingDown());
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(sdk->Showing());
}

TEST(AdManagerServicesTest, WithoutConfiguredServicesTheSimulatedOnesAreUsed) {
    TestWorld world;
    world.AddScene("Boot", kBoot);
    world.LoadScene("Boot");
    world.Step();
    auto* services = world.GetEngine().GetSystem<AdServices>();
    ASSERT_NE(services, nullptr);
    ASSERT_NE(services->Simulated(), nullptr);
    EXPECT_EQ(services->Simulated()->GameId(), "1112223");
    // The default timings apply here, hence a longer wait than in BootReady.
    world.RunFor(2);
    EXPECT_TRUE(AdManager::Instance()->IsAdReady("interstatial", true));
}

TEST(AdSettingsTest, ReadsTheIdsAndRefusesMalformedOnes) {
    std::string error;
    auto none = AdSettings::FromConfig(platform::Json::object(), &error);
    ASSERT_TRUE(none);
    // An absent id is valid and stays unset, which leaves the authored one in force.
    EXPECT_FALSE(none->googleId);

    // Pairs of a config and the exact error it must give. An id is refused for its length (6
    // digits), its type (a number, even with 7 digits), a letter among the digits, or for being
    // present but empty.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"ads": {"googleId": "123456"}})", R"("ads.googleId" is a string of 7 digits)"},
        {R"({"ads": {"googleId": 1234567}})", R"("ads.googleId" is a string of 7 digits)"},
        {R"({"ads": {"partnerBannerAppId": "12345678901x3"}})",
         R"("ads.partnerBannerAppId" is a string of 13 digits)"},
        {R"({"ads": {"partnerBannerPlacementId": ""}})",
         R"("ads.partnerBannerPlacementId" is a string of 13 digits)"},
        {R"({"ads": {"simulation": {"result": "won"}}})",
         R"(ads.simulation.result is one of "finished", "skipped", "failed")"},
        {R"({"ads": []})", R"("ads" is an object)"},
    };
    for (const auto& [json, why] : bad) {
        error.clear();
        EXPECT_FALSE(AdSettings::FromConfig(platform::Json::parse(json), &error)) << json;
        EXPECT_EQ(error, why);
    }
}

}  // namespace

namespace {

TEST(AdManagerContentTest, TheBootSceneStartsTheAdManagerWithItsAuthoredValues) {
    testing_support::ShippedGame game;
    TestWorld& world = game.world;
    world.RunFor(2);
    AdManager* ads = AdManager::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->rewardedCap, 15);
    // 5 here against 4 in kBoot, so the value does come from the shipped scene.
    EXPECT_EQ(ads->MainInsterstatialTrigger(), 5);
    EXPECT_EQ(ads->rewardedId, "rewardedVideo");
    EXPECT_TRUE(world.GetEngine().GetSystem<AdServices>()->Simulated()->IsInitialized());
    EXPECT_TRUE(ads->IsAdReady("rewardedVideo", true));
}

}  // namespace
