#pragma once
// A small boot scene with the managers the scene flow and the game manager need, every scene
// they open (empty), and a fake server-time endpoint: the time fetch answers as the test says,
// and the backend never gets ready, so the version check waits and nothing else happens unasked.
#include <memory>
#include <string>

#include "game/ads/ad_services.h"
#include "platform/http.h"
#include "tests/support/game_config.h"
#include "tests/support/test_world.h"

namespace testing_support {

class BootWorld {
public:
    /// The version check waits for the backend for good unless the test sets its wait.
    static std::string WaitsForever(const std::string& gameManagerFields) {
        if (gameManagerFields.find("\"backendWaitSeconds\"") != std::string::npos)
            return gameManagerFields;
        return R"(, "backendWaitSeconds": 1e9)" + gameManagerFields;
    }

    /// `managers` is JSON for extra fields: { "GameManager": {...}, "AdManager": {...} }.
    explicit BootWorld(platform::HttpResponse timeAnswer = TimeAnswer("2026-12-23T13:45:07Z"),
                       const std::string& gameManagerFields = "",
                       const std::string& adManagerFields = "") {
        world.GetEngine().AddSystem(OfflineServices(std::move(timeAnswer), &httpClient));
        world.GetEngine().AddSystem(game::AdServices::CreateSimulated());
        world.AddAsset(
            "icons",
            R"({ "type": "IconDatabase", "data": [ { "id": "checkIcon", "m_iconSprite": "checkIcon" } ] })");
        world.AddAsset("version", R"({ "type": "AppVersionData", "bundleId": "12" })");
        world.AddAsset("levels", R"({ "type": "LevelDatabase", "data": [
            { "id": "0", "m_sceneName": "Level1" }, { "id": "1", "m_sceneName": "Level2" } ] })");
        for (const char* name : {"LoadingScreen", "MainMenu", "Settings", "GameOver", "Continue",
                                 "Level1", "Level2", "MessagePopup", "RatingPopup", "ExitPopup",
                                 "NoConnectionPopup", "LoadingSpinnerScene"}) {
            world.AddScene(name, R"({ "objects": [] })");
        }
        world.AddScene("Boot", R"({ "objects": [
            { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera" } ] },
            { "name": "Managers", "components": [
              { "type": "GameManager", "mainCam": "Cam", "iconDB": "icons", "appVersion": "version" )" +
                                   WaitsForever(gameManagerFields) + R"( },
              { "type": "CheatManager" }, { "type": "SceneController" },
              { "type": "LevelManager", "levelList": "levels" },
              { "type": "AudioManager" }, { "type": "CloudManager" },
              { "type": "AdManager", "googleId": "1234567" )" +
                                   adManagerFields + R"( } ] } ] })");
        world.LoadScene("Boot");
    }

    engine::Engine& GetEngine() { return world.GetEngine(); }
    bool Loaded(const char* scene) { return world.GetEngine().Scenes().IsLoaded(scene); }

    TestWorld world;
    FakeHttp* httpClient = nullptr;
};

}  // namespace testing_support
