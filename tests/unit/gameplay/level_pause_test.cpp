// A shipped level: every popup or full-screen ad that covers it holds the clock, the spawner
// and the objects still, and play runs on once the last of them has gone; its rewarded offers
// show only while a video can play.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ad_services.h"
#include "game/ads/coin_doubler_controller.h"
#include "game/core/cheat_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/gameplay/clock_controller.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/spawner.h"
#include "tests/support/shipped_game.h"

namespace {

using testing_support::ShippedGame;

struct Cover {
    std::string name;
    std::function<void(ShippedGame&)> open;
    std::function<void(ShippedGame&)> close;
};

void PressBack(ShippedGame& game) {
    engine::Input& input = game.world.GetEngine().GetInput();
    input.KeyPress(engine::Key::Escape);
    game.world.Step();
    input.KeyRelease(engine::Key::Escape);
    game.world.Step();
}

void CloseScene(ShippedGame& game, const char* scene) {
    game::SceneController::Instance()->CloseSceneAsync(scene);
    game.world.Step(3);
}

void ShowAd(ShippedGame& game, const char* placement) {
    game::AdManager::Instance()->ShowAd(placement, true);
    game.world.Step();
}

void SkipAd(ShippedGame& game) {
    ASSERT_TRUE(game.world.GetEngine().GetSystem<game::AdServices>()->Simulated()->Skip());
    game.world.Step(2);
}

const Cover kExitPopup{"the quit dialog of the back key", PressBack,
                       [](ShippedGame& g) { CloseScene(g, "ExitPopup"); }};
const Cover kRatingPopup{"the rating popup",
                         [](ShippedGame& g) {
                             game::GameManager::Instance()->ShowRatePopup();
                             g.world.Step(3);
                         },
                         [](ShippedGame& g) { CloseScene(g, "RatingPopup"); }};
const Cover kInterstitial{"an interstitial", [](ShippedGame& g) { ShowAd(g, "interstatial"); },
                          SkipAd};
const Cover kVideo{"a rewarded video", [](ShippedGame& g) { ShowAd(g, "rewardedVideo"); }, SkipAd};

struct ShippedLevelTest : ::testing::Test {
    ShippedGame game;
    engine::Engine& engine = game.world.GetEngine();

    void SetUp() override {
        game::AdSettings quick;
        quick.simulation.initSeconds = 0.1;
        quick.simulation.defaults.loadSeconds = 0.1;
        quick.simulation.defaults.adSeconds = 30;  // the test skips each ad itself
        engine.AddSystem(game::AdServices::CreateSimulated(std::move(quick)));
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
        game.world.RunFor(2);  // the loading screen has gone
        game::CheatManager::Instance()->ignoreRatingCooldown = true;
        game::LevelManager* levels = game::LevelManager::Instance();
        levels->SetCurrLevel(1);
        levels->RetryLevel();
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("Level1"); }));
        game.world.RunFor(4);  // past the instructions: the clock runs
    }
    std::string Clock() { return engine.FindObjectOfType<game::ClockController>()->ClockString(); }
    float TimeScale() { return engine.GetTime().timeScale; }
};

TEST_F(ShippedLevelTest, EveryCoverHoldsTheLevelUntilTheLastOneCloses) {
    const std::vector<std::vector<Cover>> rows = {{kExitPopup},
                                                  {kRatingPopup},
                                                  {kInterstitial},
                                                  {kVideo},
                                                  {kRatingPopup, kInterstitial},
                                                  {kInterstitial, kExitPopup}};
    for (const auto& covers : rows) {
        std::string name;
        for (const Cover& c : covers) name += c.name + "; ";
        SCOPED_TRACE(name);
        for (const Cover& c : covers) c.open(game);
        const std::string clock = Clock();
        const game::Spawner* spawner = game::GameManager::Instance()->CurrentSpawner();
        ASSERT_NE(spawner, nullptr);
        const int spawned = spawner->SpawnedCount();
        game.world.RunFor(4);
        EXPECT_EQ(TimeScale(), 0.0f);
        EXPECT_EQ(Clock(), clock) << "the clock waits behind the cover";
        EXPECT_EQ(spawner->SpawnedCount(), spawned) << "nothing spawns behind it";
        for (size_t i = 0; i + 1 < covers.size(); ++i) {
            covers[i].close(game);
            game.world.RunFor(0.5);
            EXPECT_EQ(Clock(), clock) << "another cover is still up";
        }
        covers.back().close(game);
        EXPECT_EQ(TimeScale(), 1.0f);
        game.world.RunFor(1.2);
        EXPECT_NE(Clock(), clock) << "play runs on once the last cover has gone";
    }
}

// A full-screen ad takes the back key: the boost panel behind a boost video stays open (so the
// video can still pay), and no quit dialog opens under an interstitial. Once the ad has gone,
// the key works again.
TEST_F(ShippedLevelTest, WhileAnAdIsUpTheBackKeyDoesNothing) {
    engine::Scene& level = *engine.Scenes().GetSceneByName("Level1");
    level.Find("Canvas/Doubler")->SetActive(true);
    game.world.Step(2);
    ShowAd(game, "rewardedVideo");
    PressBack(game);
    EXPECT_TRUE(level.Find("Canvas/Doubler")->ActiveSelf()) << "the boost stays behind its video";
    EXPECT_FALSE(game.SceneLoaded("ExitPopup"));
    SkipAd(game);
    PressBack(game);
    EXPECT_FALSE(level.Find("Canvas/Doubler")->ActiveSelf()) << "the ad gone, back closes it";

    ShowAd(game, "interstatial");
    PressBack(game);
    game.world.Step(3);
    EXPECT_FALSE(game.SceneLoaded("ExitPopup")) << "nothing opens under the ad";
    SkipAd(game);
    PressBack(game);
    game.world.Step(3);
    EXPECT_TRUE(game.SceneLoaded("ExitPopup"));
}

// "No Ads" turns every video offer of the level off: the Boost button goes, and its watch
// button plays nothing; they come back when ads do.
TEST_F(ShippedLevelTest, WithAdsOffTheBoostOfferIsHiddenAndPlaysNoVideo) {
    engine::Scene& level = *engine.Scenes().GetSceneByName("Level1");
    ASSERT_TRUE(level.Find("Canvas/BoostButton")->ActiveInHierarchy());
    game::AdManager* ads = game::AdManager::Instance();
    ads->disableAds = true;
    game.world.Step();
    EXPECT_FALSE(level.Find("Canvas/BoostButton")->ActiveInHierarchy());
    const auto* sdk = engine.GetSystem<game::AdServices>()->Simulated();
    const size_t shown = sdk->ShowRequests().size();
    level.Find("Canvas/Doubler")->SetActive(true);  // the panel, however it was opened
    game.world.Step();
    EXPECT_FALSE(level.Find("Canvas/Doubler/Panel/WatchButton")->ActiveInHierarchy());
    level.Find("Canvas/Doubler")->GetComponent<game::CoinDoublerController>()->AddMultiByAd();
    EXPECT_EQ(sdk->ShowRequests().size(), shown) << "no video";
    level.Find("Canvas/Doubler")->SetActive(false);
    EXPECT_EQ(engine.GetTime().timeScale, 1.0f) << "the closed panel holds nothing";
    ads->disableAds = false;
    game.world.Step();
    EXPECT_TRUE(level.Find("Canvas/BoostButton")->ActiveInHierarchy());
}

}  // namespace
