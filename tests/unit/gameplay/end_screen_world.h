#pragma once
// The shipped content (the real end screens, level select, items and sprites) over a small
// boot scene of its own: the managers the end screens ask, a level table of seven levels in
// three areas, level scenes that hold only their score, quick simulated ads, and no network.
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ad_services.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/foundations/network_services.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/score_manager.h"
#include "tests/support/game_config.h"
#include "tests/support/test_world.h"

namespace testing_support {

class EndScreenWorld {
public:
    EndScreenWorld() : world(ShippedConfig()) {
        world.GetEngine().AddSystem(OfflineServices(TimeAnswer("2026-12-24T09:00:00Z")));
        game::AdSettings ads;
        ads.simulation.initSeconds = 0.1;
        ads.simulation.defaults.loadSeconds = 0.1;
        ads.simulation.defaults.adSeconds = 0.5;
        world.GetEngine().AddSystem(game::AdServices::CreateSimulated(std::move(ads)));
        const auto errors = world.GetEngine().LoadContent();
        for (const auto& e : errors) ADD_FAILURE() << e;
        world.AddAsset("testLevels", R"({ "type": "LevelDatabase", "data": [
            { "id": "0", "m_sceneName": "L0", "m_levelName": "Breeze", "m_area": "A",
              "m_rating": { "m_scoreReqs": [5, 8, 12] }, "m_winBonus": 30 },
            { "id": "1", "m_sceneName": "L1", "m_levelName": "Gust", "m_area": "A",
              "m_rating": { "m_scoreReqs": [5, 8, 12] } },
            { "id": "2", "m_sceneName": "L2", "m_levelName": "Squall", "m_area": "B" },
            { "id": "3", "m_sceneName": "L3", "m_levelName": "Gale", "m_area": "C" },
            { "id": "4", "m_sceneName": "L4", "m_levelName": "Storm", "m_area": "B" },
            { "id": "5", "m_sceneName": "L5", "m_levelName": "Tempest", "m_area": "C" },
            { "id": "6", "m_sceneName": "L6", "m_levelName": "Hurricane", "m_area": "C" } ] })");
        // Levels with nothing in them but their score, as each level scene keeps its own.
        for (const char* name : {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "TestEndless"}) {
            world.AddScene(name, R"({ "objects": [
                { "name": "Score", "components": [ { "type": "ScoreManager" } ] } ] })");
        }
        world.AddScene("TestBoot", R"({ "objects": [ { "name": "Managers", "components": [
            { "type": "GameManager", "iconDB": "icons", "appVersion": "appVersion" },
            { "type": "CheatManager" }, { "type": "SceneController" },
            { "type": "LevelManager", "levelList": "testLevels", "ratingReq": { "m_scoreReqs": [5, 10, 15] },
              "targetEndlessScene": "TestEndless" },
            { "type": "SaveManager" }, { "type": "LevelProgressManager" },
            { "type": "CurrencyManager", "startingCoins": 250, "startingPremium": 10 },
            { "type": "SpinWheelManager" }, { "type": "TVLManager" },
            { "type": "ItemManager", "itemDB": "items", "playerAssetDB": "playerAssets", "iconDB": "icons",
              "defaultPlayerAsset": "default", "startingItems": [ { "id": "default", "quantity": 1 } ] },
            { "type": "AudioManager", "audioDatabase": "audio" }, { "type": "CloudManager" },
            { "type": "AdManager", "googleId": "1234567", "deathInterstatialTrigger": 0 } ] } ] })");
        world.LoadScene("TestBoot");
        world.RunFor(0.5);  // the ads load
    }

    engine::Engine& GetEngine() { return world.GetEngine(); }
    game::GameManager& Gm() { return *game::GameManager::Instance(); }
    game::LevelManager& Levels() { return *game::LevelManager::Instance(); }
    game::CurrencyManager& Currency() { return *game::CurrencyManager::Instance(); }
    game::ScoreManager& Scores() { return *game::ScoreManager::Instance(); }
    game::SceneController& Scenes() { return *game::SceneController::Instance(); }
    platform::SimulatedAdSdk& Ads() { return *game::AdServices::Of(GetEngine()).Simulated(); }
    int Coins() { return Currency().GetCurrency(game::CurrencyType::coins); }

    /// Starts a level as the level select does; -1 starts endless mode.
    void StartLevel(int id) {
        if (id < 0) {
            if (!Levels().IsEndless()) Levels().ToggleEndless();
        } else {
            Levels().SetCurrLevel(id);
        }
        Levels().RetryLevel();
        StepUntilLoaded(Levels().CurrLevelName());
    }
    /// Ends the level as a reporter would, and lets the end screen come up.
    void EndLevel(bool won) {
        Gm().ResolveGame(won);
        StepUntilLoaded(Levels().IsEndless() ? "Continue" : "GameOver");
    }
    void StepUntilLoaded(const std::string& scene) {
        for (int i = 0; i < 120 && !Loaded(scene.c_str()); ++i) world.Step();
        world.Step(2);  // its components start
    }
    bool Loaded(const char* scene) { return GetEngine().Scenes().IsLoaded(scene); }
    engine::SceneObject& Object(const char* scene, const std::string& path) {
        engine::Scene* s = GetEngine().Scenes().GetSceneByName(scene);
        engine::SceneObject* o = s ? s->Find(path) : nullptr;
        if (!o) throw std::runtime_error(std::string(scene) + ": no " + path);
        return *o;
    }
    std::string Text(const char* scene, const std::string& path) {
        return Object(scene, path).GetComponent<engine::Text>()->text;
    }
    bool Shown(const char* scene, const std::string& path) {
        return Object(scene, path).ActiveInHierarchy();
    }
    /// A player's tap: true when the button took it.
    bool Tap(const char* scene, const std::string& path) {
        const bool took = Object(scene, path).GetComponent<engine::Button>()->Click();
        world.Step(3);
        return took;
    }
    /// How the next rewarded videos end.
    void NextAdsEnd(platform::ShowResult result) {
        platform::SimulatedPlacement placement = Ads().Script().For("rewardedVideo");
        placement.result = result;
        Ads().Script().placements["rewardedVideo"] = placement;
        if (result == platform::ShowResult::Failed) world.ExpectError("rewardedVideo ad failed!");
    }
    /// Lets a video that is showing play to its end (half a second here) and the next load.
    void WatchAd() { world.RunFor(0.8); }

    TestWorld world;
};

}  // namespace testing_support
