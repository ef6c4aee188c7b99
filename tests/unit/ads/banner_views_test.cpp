// The banner views on a screen: when the main banner comes and goes, the buttons held back
// after each request, and the partner banner's button lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/ui/button.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ad_services.h"
#include "tests/unit/core/boot/boot_world.h"

using testing_support::BootWorld;

namespace {

// Opens small screens holding a banner view and checks, as simulated time passes, what the view
// asks of the ad SDKs and what it does to the screen's buttons. The fixture boots the game's
// services once per test and waits until a main banner can be shown. Each test then fills a scene
// template, opens it as "Screen", reads the SDK and button state at chosen moments, and closes it
// again. The main banner view holds buttons back by deactivating them, while the partner view
// leaves them visible but not interactable. Load totals and the log carry over from one screen to
// the next within a test, so loops compare with an earlier total or depend on their order.
struct ViewCase {
    std::string hideOption = "SceneEnd";
    std::string provider = "MainSdk";
    float adShowDelay = 0;
    bool viewActive = true;
};

// Builds the scene by joining strings, so the option and provider go in unescaped and must be
// plain names. The view sits on its own object outside the canvas, so a test can switch it on and
// off without affecting the button's parents.
std::string BannerScreen(const ViewCase& v) {
    return R"({ "objects": [
      { "name": "View", "active": )" +
           std::string(v.viewActive ? "true" : "false") +
           R"(, "components": [ { "type": "AdBannerController",
          "hideOption": ")" +
           v.hideOption + R"(", "provider": ")" + v.provider + R"(", "adShowDelay": )" +
           std::to_string(v.adShowDelay) +
           R"(, "buttonsToDelay": [ "Canvas/Play" ] } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Play", "components": [ { "type": "Button" } ] } ] } ] })";
}

// A printf format with one %s for the tap label; another percent sign added here would have to be
// doubled. The filled text must fit the callers' 1024-byte buffers, because snprintf cuts off what
// does not.
constexpr const char* kPartnerScreen = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" },
      { "type": "PartnerBannerController", "bannerPosition": "BottomCenter", "bannerTapAnalyticEvent": "%s",
        "buttonsToLock": [ "Canvas/Play", "Canvas/Shop" ] } ], "children": [
    { "name": "Play", "components": [ { "type": "Button" } ] },
    { "name": "Shop", "components": [ { "type": "Button" } ] } ] } ] })";

struct BannerViewTest : ::testing::Test {
    BootWorld boot;
    platform::SimulatedAdSdk* sdk = nullptr;
    game::AdManager* ads = nullptr;

    void SetUp() override {
        boot.world.Step(2);
        sdk = game::AdServices::Of(boot.GetEngine()).Simulated();
        ads = game::AdManager::Instance();
        ASSERT_NE(ads, nullptr);
        boot.world.RunFor(1.6);  // the SDK starts and the banner placement fills
        ASSERT_TRUE(sdk->IsReady("banner"));
    }
    // Steps no frame itself, so a test can check the buttons as they stand right after loading.
    void Open(const std::string& json) {
        boot.world.AddScene("Screen", json);
        boot.world.LoadScene("Screen");
    }
    // The steps let the unload finish. Find looks the scene up by name, so the old "Screen" has to
    // be gone before the next one opens.
    void Close() {
        boot.GetEngine().Scenes().UnloadSceneAsync("Screen");
        boot.world.Step(2);
    }
    // Valid only while "Screen" is loaded, since the scene pointer is used unchecked. Shown and
    // Interactable rely on it and on the path existing.
    engine::SceneObject* Find(const char* path) {
        return boot.GetEngine().Scenes().GetSceneByName("Screen")->Find(path);
    }
    bool Shown(const char* path) { return Find(path)->ActiveInHierarchy(); }
    bool Interactable(const char* path) {
        return Find(path)->GetComponent<engine::Button>()->interactable;
    }
};

// None, Time and SceneEnd behave alike: a banner once the screen has been open adShowDelay
// seconds, the buttons back after 0.5 s, and the banner gone with the screen.
TEST_F(BannerViewTest, ScreenBoundBannerComesWithTheScreenAndGoesWithIt) {
    for (const char* option : {"None", "Time", "SceneEnd"}) {
        SCOPED_TRACE(option);
        // The total keeps growing over the three options, so each pass measures its own increase.
        const int loadedBefore = sdk->BannersLoaded();
        Open(BannerScreen({option, "MainSdk", 0.3f}));
        EXPECT_FALSE(Shown("Canvas/Play"));
        EXPECT_FALSE(sdk->IsBannerShowing());
        // At 0.35 s the banner (0.3 s) is up but the button is still held; at 0.55 s the button is
        // back. Its 0.5 s therefore run from the opening of the screen: counted from the banner
        // they would end at 0.8 s.
        boot.world.RunFor(0.35);
        EXPECT_TRUE(sdk->IsBannerShowing());
        EXPECT_FALSE(Shown("Canvas/Play"));
        boot.world.RunFor(0.2);
        EXPECT_TRUE(Shown("Canvas/Play"));
        // Leaves time for a repeated request to show up in the count below.
        boot.world.RunFor(1);
        EXPECT_EQ(sdk->BannersLoaded(), loadedBefore + 1) << "asked for once";
        Close();
        EXPECT_FALSE(sdk->IsBannerShowing());
        EXPECT_FALSE(sdk->IsBannerLoaded()) << "discarded, not only hidden";
    }
}

// Bound to an object's state, the banner is asked for once each time the object becomes
// active, not every frame, so the buttons come back and the banner stays put.
TEST_F(BannerViewTest, ObjectBoundBannerFollowsTheObject) {
    Open(BannerScreen({"ObjectState", "MainSdk", 0, false}));
    boot.world.RunFor(1);
    EXPECT_FALSE(sdk->IsBannerShowing()) << "nothing while the object is inactive";
    EXPECT_TRUE(Shown("Canvas/Play"));

    const int loadedBefore = sdk->BannersLoaded();
    Find("View")->SetActive(true);
    boot.world.Step(2);
    EXPECT_TRUE(sdk->IsBannerShowing());
    EXPECT_FALSE(Shown("Canvas/Play"));
    boot.world.RunFor(1.5);
    EXPECT_TRUE(Shown("Canvas/Play")) << "back after the delay, not held for good";
    EXPECT_EQ(sdk->BannersLoaded(), loadedBefore + 1) << "not reloaded every frame";

    Find("View")->SetActive(false);
    boot.world.Step();
    EXPECT_FALSE(sdk->IsBannerShowing());
    Find("View")->SetActive(true);
    boot.world.Step(2);
    EXPECT_TRUE(sdk->IsBannerShowing());
    // Reactivating the object loads a second banner and does not bring back the hidden one.
    EXPECT_EQ(sdk->BannersLoaded(), loadedBefore + 2);
}

TEST_F(BannerViewTest, OtherProviderLeavesTheMainBannerAlone) {
    // The banner is requested from the manager directly, so the view does not own it. A view for
    // another provider must neither replace it nor take it down on closing.
    ads->ShowBannerAd(0);
    boot.world.Step(2);
    ASSERT_TRUE(sdk->IsBannerShowing());
    Open(BannerScreen({"SceneEnd", "NativeSdk"}));
    boot.world.RunFor(1);
    Close();
    EXPECT_TRUE(sdk->IsBannerShowing());
}

TEST_F(BannerViewTest, AdsOffStillHoldTheButtonsButShowNoBanner) {
    ads->disableAds = true;
    // An empty case takes the defaults: SceneEnd, MainSdk, no delay and an active view.
    Open(BannerScreen({}));
    boot.world.Step(2);
    EXPECT_FALSE(Shown("Canvas/Play"));
    boot.world.RunFor(0.6);
    EXPECT_TRUE(Shown("Canvas/Play"));
    EXPECT_FALSE(sdk->IsBannerShowing());
    EXPECT_FALSE(sdk->IsBannerLoaded());
}

// The partner banner loads after 0.5 s and frees the buttons then; one that never loads
// frees them after the 2 s lock.
TEST_F(BannerViewTest, PartnerBannerFreesTheButtonsWhenItLoadsOrAfterTheLock) {
    auto* partner = game::AdServices::Of(boot.GetEngine()).SimulatedPartner();
    struct Case {
        bool fills;
        double freeAfter;
    };
    for (const Case c : {Case{true, 0.5}, Case{false, 2.0}}) {
        SCOPED_TRACE(c.fills);
        // Set before the screen opens, because the view requests its banner from then on.
        partner->Script().partnerFill = c.fills;
        if (!c.fills) boot.world.ExpectError("Partner banner failed to load: No fill");
        char json[1024];
        std::snprintf(json, sizeof json, kPartnerScreen, "");
        Open(json);
        EXPECT_FALSE(Interactable("Canvas/Play"));
        EXPECT_FALSE(Interactable("Canvas/Shop"));
        // Brackets the moment of release: 0.4 s and 0.55 s for the banner that loads, 1.9 s and
        // 2.05 s for the one that does not.
        boot.world.RunFor(c.freeAfter - 0.1);
        EXPECT_FALSE(Interactable("Canvas/Play"));
        boot.world.RunFor(0.15);
        EXPECT_TRUE(Interactable("Canvas/Play"));
        EXPECT_TRUE(Interactable("Canvas/Shop"));
        ASSERT_EQ(partner->Banners().size(), 1u);
        // A banner that failed to load is still listed by the SDK but not displayed, so the view
        // has something to destroy on closing either way.
        EXPECT_EQ(partner->Banners()[0].displayed, c.fills);
        EXPECT_EQ(partner->Banners()[0].position, platform::PartnerBannerPosition::BottomCenter);
        EXPECT_EQ(partner->Banners()[0].width, 320);
        EXPECT_EQ(partner->Banners()[0].placementId, game::AdManager::PartnerBannerPlacementId);
        Close();
        EXPECT_TRUE(partner->Banners().empty()) << "destroyed with the screen";
    }
}

TEST_F(BannerViewTest, PartnerBannerTapIsCountedOnlyWithALabel) {
    auto* partner = game::AdServices::Of(boot.GetEngine()).SimulatedPartner();
    // The empty label has to come first. The log is not cleared between passes, so a click line
    // from "menuBanner" would make the check for no logging fail.
    for (const char* label : {"", "menuBanner"}) {
        SCOPED_TRACE(label);
        char json[1024];
        std::snprintf(json, sizeof json, kPartnerScreen, label);
        Open(json);
        // Past the 0.5 s load, so there is a banner to tap.
        boot.world.RunFor(0.6);
        ASSERT_TRUE(partner->Tap(game::AdManager::PartnerBannerPlacementId));
        const auto lines = boot.world.LogCapture().Lines();
        const bool logged = std::any_of(lines.begin(), lines.end(), [](const auto& line) {
            // rfind with position 0 matches only at the start of the line, so this is a prefix
            // test.
            return line.text.rfind("Logged clickAd", 0) == 0;
        });
        if (*label) {
            EXPECT_TRUE(boot.world.LogCapture().Contains(engine::LogLevel::Info,
                                                         "Logged clickAd ad menuBanner"));
        } else {
            EXPECT_FALSE(logged);
        }
        Close();
    }
}

}  // namespace
