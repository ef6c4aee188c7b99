#pragma once
// A headless game with the managers of the partner flow (save store, economy, wheel, TVL,
// cloud, game manager and scene controller) whose clients talk over loopback to a backend
// emulator and a partner service stand-in. Screens are empty scenes: the tests read the
// popup and the open scenes from the scene controller and the game manager.
#include <string>

#include "game/ads/ad_services.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/item_manager.h"
#include "game/rewards/tvl_manager.h"
#include "tests/support/game_config.h"
#include "tests/support/partner_phone.h"
#include "tests/unit/cloud/cloud_game.h"
#include "tests/unit/core/save_test_support.h"

namespace testing_support {

struct PartnerGameOptions {
    std::string tvlFields;    ///< extra fields of the TVLManager, JSON: ", \"loginTimeout\": 1"
    std::string cloudFields;  ///< extra fields of the CloudManager
    std::string secret = RunningPartner::Secret();
    /// The data folder, for a game started again over the last one's files (default: its own).
    std::filesystem::path dataFolder;
};

class PartnerGame {
public:
    PartnerGame(RunningEmulator& emulator, RunningPartner& partner,
                const PartnerGameOptions& options = {})
        : emu(emulator), partner(partner), world(DataConfig(options.dataFolder)) {
        engine::Engine& e = world.GetEngine();
        e.AddSystem(
            game::NetworkServices::CreateDesktop(StandInBackend(emulator), world.DataFolder()));
        e.AddSystem(game::AdServices::CreateSimulated());
        e.AddSystem(std::make_unique<game::TVLService>(PartnerSettings(partner, options.secret)));

        world.AddAsset("items", save_test::kItems);
        world.AddAsset("playerAssets", save_test::kAssets);
        world.AddAsset("icons", R"({ "type": "IconDatabase", "data": [
            { "id": "checkIcon", "m_iconSprite": "checkIcon" }, { "id": "default", "m_iconSprite": "checkIcon" } ] })");
        world.AddAsset("version", R"({ "type": "AppVersionData", "bundleId": "12" })");
        world.AddAsset("levels", R"({ "type": "LevelDatabase", "data": [] })");
        for (const char* name : {"LoadingScreen", "MainMenu", "MessagePopup", "NoTVL",
                                 "NoConnectionPopup", "LoadingSpinnerScene"})
            world.AddScene(name, R"({ "objects": [] })");
        world.AddScene("Boot", R"({ "objects": [
            { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera" } ] },
            { "name": "SaveManager", "components": [ { "type": "SaveManager" } ] },
            { "name": "CurrencyManager", "components": [ { "type": "CurrencyManager", "startingCoins": 100, "startingPremium": 5 } ] },
            { "name": "SpinWheelManager", "components": [ { "type": "SpinWheelManager", "startingSpinCount": 3, "spinTimer": 60 } ] },
            { "name": "ItemManager", "components": [ { "type": "ItemManager", "itemDB": "items", "playerAssetDB": "playerAssets",
                "iconDB": "icons", "defaultPlayerAsset": "default", "startingItems": [ { "id": "default", "quantity": 1 } ] } ] },
            { "name": "TVLManager", "components": [ { "type": "TVLManager" )" +
                                   options.tvlFields + R"( } ] },
            { "name": "Managers", "components": [
              { "type": "GameManager", "mainCam": "Cam", "iconDB": "icons", "appVersion": "version" },
              { "type": "CheatManager" }, { "type": "SceneController" },
              { "type": "LevelManager", "levelList": "levels" }, { "type": "AudioManager" },
              { "type": "CloudManager" )" +
                                   options.cloudFields +
                                   R"( }, { "type": "AdManager", "googleId": "1234567" } ] } ] })");
        world.LoadScene("Boot");
        world.Step();
        tvl = game::TVLManager::Instance();
        saves = game::SaveManager::Instance();
        items = game::ItemManager::Instance();
        cloud = game::CloudManager::Instance();
        scenes = game::SceneController::Instance();
        gm = game::GameManager::Instance();
    }
    /// Steps frames, letting real time pass for the network, until `done` holds.
    template <class Pred>
    bool StepUntil(Pred done, double seconds = 10) {
        return world.StepUntil(done, seconds);
    }
    bool Ready() {
        return StepUntil([&] {
            return cloud->IsBackendReady() &&
                   gm->ServerTimeStart() != platform::DateTime::MinValue();
        });
    }
    /// Links a device at the service, writes its file, logs in and waits for the cloud load;
    /// the account id.
    std::string LogIn(const std::string& deviceId = "PHONE-1") {
        return phone.LogIn(partner, deviceId, [&](auto done) { return StepUntil(done); });
    }
    /// Steps until the log holds `text` `count` times.
    bool StepUntilLogged(const std::string& text, int count = 1) {
        return StepUntil([&] {
            int n = 0;
            for (const auto& line : world.LogCapture().Lines()) n += line.text == text;
            return n >= count;
        });
    }
    bool PopupShown(const std::string& header) {
        return scenes->IsSceneOpen("MessagePopup") && gm->MsgPopupHeader() == header;
    }
    void ClosePopup() {
        scenes->CloseSceneAsync("MessagePopup");
        world.Step(2);
    }
    int Errors() { return world.LogCapture().Count(engine::LogLevel::Error); }
    /// Marks every error line so far as expected.
    void ExpectErrorsSoFar() {
        for (const auto& line : world.LogCapture().Lines())
            if (line.level == engine::LogLevel::Error) world.ExpectError(line.text);
    }

    RunningEmulator& emu;
    RunningPartner& partner;
    PartnerPhone phone;
    TestWorld world;
    game::TVLManager* tvl = nullptr;
    game::SaveManager* saves = nullptr;
    game::ItemManager* items = nullptr;
    game::CloudManager* cloud = nullptr;
    game::SceneController* scenes = nullptr;
    game::GameManager* gm = nullptr;
};

}  // namespace testing_support
