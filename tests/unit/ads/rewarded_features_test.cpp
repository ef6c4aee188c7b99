// The coin boost and the no-ads popup in the shipped levels, tapped as a player would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ad_services.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/gameplay/level_manager.h"
#include "tests/support/shipped_game.h"

namespace {

using platform::ShowResult;

// The shipped game with quick simulated ads, in its first level.
struct LevelGame {
    LevelGame() {
        game::AdSettings quick;
        quick.simulation.initSeconds = 0.1;
        quick.simulation.defaults.loadSeconds = 0.1;
        quick.simulation.defaults.adSeconds = 0.5;
        GetEngine().AddSystem(game::AdServices::CreateSimulated(std::move(quick)));
        EXPECT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
        StartLevel();
    }
    // The level open, and its ad offers back from the banner's button delay.
    void StartLevel(int id = 0) {
        OpenLevel(id);
        game.world.RunFor(0.6);
    }
    void OpenLevel(int id) {
        game::LevelManager::Instance()->SetCurrLevel(id);
        game::LevelManager::Instance()->RetryLevel();
        const std::string scene = "Level" + std::to_string(id);
        EXPECT_TRUE(game.StepUntil([&] { return game.SceneLoaded(scene.c_str()); }));
        game.world.Step(3);
    }
    engine::Engine& GetEngine() { return game.world.GetEngine(); }
    platform::SimulatedAdSdk& Sdk() { return *game::AdServices::Of(GetEngine()).Simulated(); }
    game::AdManager& Ads() { return *game::AdManager::Instance(); }
    game::CurrencyManager& Currency() { return *game::CurrencyManager::Instance(); }
    engine::SceneObject& Find(const char* scene, const std::string& path) {
        engine::Scene* s = GetEngine().Scenes().GetSceneByName(scene);
        engine::SceneObject* o = s ? s->Find(path) : nullptr;
        if (!o) throw std::runtime_error(std::string(scene) + ": no " + path);
        return *o;
    }
    bool Tap(const char* scene, const std::string& path) {
        const bool took = Find(scene, path).GetComponent<engine::Button>()->Click();
        game.world.Step(3);
        return took;
    }
    // The text drawn for an object of the boost offer ("" when it is not drawn).
    std::string Offer(const char* part) {
        const engine::DrawList list = engine::BuildDrawList(GetEngine());
        const engine::DrawItem* item = engine::FindDrawItem(
            list, std::string("Canvas/Doubler/Panel/") + part, engine::DrawItem::Kind::Text);
        return item ? item->text : "";
    }
    // Whether a button's label is drawn in the scene (the level before may still be closing).
    bool Drawn(const char* scene, const std::string& button) {
        const std::string path = "Canvas/" + button + "/Label";
        for (const engine::DrawItem& item : engine::BuildDrawList(GetEngine())) {
            if (item.kind == engine::DrawItem::Kind::Text && item.object &&
                item.object->GetScene()->Name() == scene && item.object->Path() == path)
                return true;
        }
        return false;
    }
    // Whether the bottom banner strip is drawn.
    bool BannerDrawn() {
        const engine::DrawList list = engine::BuildDrawList(GetEngine());
        return engine::FindDrawItem(list, "AdOverlay/Banner") != nullptr;
    }
    float TimeScale() { return GetEngine().GetTime().timeScale; }
    void NextVideosEnd(ShowResult result) {
        platform::SimulatedPlacement placement = Sdk().Script().For("rewardedVideo");
        placement.result = result;
        Sdk().Script().placements["rewardedVideo"] = placement;
    }
    // A tap on the offer's button and the video played to its end.
    void WatchVideo() {
        Tap("Level0", "Canvas/Doubler/Panel/WatchButton");
        game.world.RunFor(0.8);
    }
    void OpenNoAdPopup() {
        ASSERT_TRUE(Tap("Level0", "Canvas/NoAdOffer/NoAdButton"));
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("NoAdPopup"); }));
        game.world.Step(2);
    }

    testing_support::ShippedGame game;
};

TEST(CoinDoublerTest, EachFinishedVideoRaisesTheMultiplierUpToItsMaximum) {
    LevelGame g;
    auto log = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink capture(log);
    ASSERT_EQ(g.Currency().CurrencyMultiplier(), 1);
    ASSERT_TRUE(g.Tap("Level0", "Canvas/BoostButton"));
    EXPECT_EQ(g.TimeScale(), 0) << "the level waits behind the offer";
    EXPECT_EQ(g.Offer("Current"), "x1");
    EXPECT_EQ(g.Offer("Next"), "x2 coins");

    // Videos that do not finish change nothing and log nothing of their own.
    g.NextVideosEnd(ShowResult::Skipped);
    g.WatchVideo();
    g.game.world.ExpectError("rewardedVideo ad failed!");
    g.NextVideosEnd(ShowResult::Failed);
    g.WatchVideo();
    EXPECT_EQ(g.Currency().CurrencyMultiplier(), 1);
    EXPECT_FALSE(log->Contains(engine::LogLevel::Info, "Logged boostVideo"));

    g.NextVideosEnd(ShowResult::Finished);
    g.WatchVideo();
    EXPECT_EQ(g.Currency().CurrencyMultiplier(), 2);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "Logged boostVideo"));
    EXPECT_EQ(g.Offer("Current"), "x2");
    EXPECT_EQ(g.Offer("Next"), "x3 coins");
    g.WatchVideo();
    g.WatchVideo();  // the shipped maximum is 4
    EXPECT_EQ(g.Currency().CurrencyMultiplier(), 4);
    EXPECT_EQ(g.Offer("Current"), "x4");
    EXPECT_EQ(g.Offer("Next"), "Already reached max multiplier");
    auto* watch =
        g.Find("Level0", "Canvas/Doubler/Panel/WatchButton").GetComponent<engine::Button>();
    EXPECT_FALSE(watch->interactable);
    EXPECT_FALSE(watch->Click());

    // A video some other screen plays while the offer is open still counts, but never past
    // the maximum.
    g.Ads().ShowAd("rewardedVideo", true);
    g.game.world.RunFor(0.8);
    EXPECT_EQ(g.Currency().CurrencyMultiplier(), 4);

    g.Tap("Level0", "Canvas/Doubler/Panel/CloseButton");
    EXPECT_FALSE(g.Find("Level0", "Canvas/Doubler").ActiveInHierarchy());
    EXPECT_EQ(g.TimeScale(), 1);
}

TEST(CoinDoublerTest, TheInstructionsWaitWhileTheOfferIsOpen) {
    LevelGame g;
    g.Tap("Level0", "Canvas/BoostButton");
    g.game.world.RunFor(3);
    EXPECT_TRUE(g.Find("Level0", "Canvas/Instructions").ActiveInHierarchy())
        << "play has not started behind the offer";
    g.Tap("Level0", "Canvas/Doubler/Panel/CloseButton");
    g.game.world.RunFor(2.1);
    EXPECT_FALSE(g.Find("Level0", "Canvas/Instructions").ActiveInHierarchy());
}

TEST(NoAdPopupTest, TurningAdsOffHidesTheBannerAndEveryVideoOfferForTheRun) {
    LevelGame g;
    g.game.world.RunFor(0.3);
    ASSERT_TRUE(g.Sdk().Banner() && g.Sdk().Banner()->visible) << "the level's banner view";
    ASSERT_TRUE(g.BannerDrawn());

    g.OpenNoAdPopup();
    EXPECT_EQ(g.TimeScale(), 0);
    g.Tap("NoAdPopup", "Canvas/Panel/ConfirmButton");
    EXPECT_TRUE(g.game.StepUntil([&] { return !g.game.SceneLoaded("NoAdPopup"); }));
    EXPECT_TRUE(g.Ads().disableAds);
    EXPECT_FALSE(g.Sdk().Banner().has_value()) << "hidden and discarded";
    EXPECT_EQ(g.TimeScale(), 1);
    // The level the player bought it in loses the banner and its own offer at once.
    EXPECT_FALSE(g.BannerDrawn());
    EXPECT_FALSE(g.Drawn("Level0", "NoAdOffer/NoAdButton"));
    EXPECT_FALSE(g.Drawn("Level0", "BoostButton")) << "no video can play: the boost goes too";

    g.game.world.RunFor(21);  // the level's banner refresh comes and goes
    EXPECT_FALSE(g.Sdk().Banner().has_value());
    EXPECT_FALSE(g.BannerDrawn());
    EXPECT_FALSE(g.Drawn("Level0", "NoAdOffer/NoAdButton"));

    // The next level offers neither ads' removal nor a video boost.
    g.StartLevel(1);
    EXPECT_FALSE(g.Find("Level1", "Canvas/NoAdOffer").ActiveInHierarchy());
    g.game.world.RunFor(0.6);  // past the banner's hold
    EXPECT_FALSE(g.Drawn("Level1", "BoostButton")) << "hidden, not a button that does nothing";
}

// The offers wait while the banner comes up, so a tap meant for the screen before is not taken
// as one on them; with ads off the no-ads offer and the video boost stay away after the wait.
TEST(LevelOffersTest, TheAdOffersWaitOutTheBannersButtonDelay) {
    const struct {
        bool adsOff;
        bool offersBack;  ///< the no-ads offer and the boost come back after the wait
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adsOff ? "ads off" : "ads on");
        LevelGame g;
        g.Ads().disableAds = c.adsOff;
        g.OpenLevel(1);
        EXPECT_FALSE(g.Drawn("Level1", "NoAdOffer/NoAdButton"));
        EXPECT_FALSE(g.Drawn("Level1", "BoostButton"));
        g.game.world.RunFor(0.6);
        EXPECT_EQ(g.Drawn("Level1", "NoAdOffer/NoAdButton"), c.offersBack);
        EXPECT_EQ(g.Drawn("Level1", "BoostButton"), c.offersBack);
    }
}

TEST(NoAdPopupTest, EveryWayOutGivesPlayBack) {
    const std::vector<std::pair<const char*, std::function<void(LevelGame&)>>> ways = {
        {"keep ads", [](LevelGame& g) { g.Tap("NoAdPopup", "Canvas/Panel/CancelButton"); }},
        {"back key",
         [](LevelGame& g) {
             g.GetEngine().GetInput().KeyPress(engine::Key::Escape);
             g.game.world.Step();
             g.GetEngine().GetInput().KeyRelease(engine::Key::Escape);
             g.game.world.Step(3);
         }},
        {"scene close",
         [](LevelGame&) { game::SceneController::Instance()->CloseSceneAsync("NoAdPopup"); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        LevelGame g;
        g.OpenNoAdPopup();
        ASSERT_EQ(g.TimeScale(), 0);
        close(g);
        EXPECT_TRUE(g.game.StepUntil([&] { return !g.game.SceneLoaded("NoAdPopup"); }));
        EXPECT_EQ(g.TimeScale(), 1);
        EXPECT_FALSE(g.Ads().disableAds);
    }
}

}  // namespace
