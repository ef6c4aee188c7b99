#pragma once
// The shipped game at its main menu, headless, with the backend stand-in and a partner
// stand-in on loopback, and helpers that read what the player sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "tests/support/partner_phone.h"
#include "tests/support/shipped_game.h"

namespace testing_support {

class MenuGame {
public:
    /// `beforeBoot` runs before the first frame (files in the data folder, faults).
    explicit MenuGame(const std::function<void(MenuGame&)>& beforeBoot = {}) {
        // Each return to the menu may ask for an interstitial, which has no ad network here.
        game.world.ExpectError("interstatial ad failed!");
        if (beforeBoot) beforeBoot(*this);
    }

    bool AtMenu() {
        return game.StepUntil([&] {
            const auto* gm = game::GameManager::Instance();
            return game.SceneLoaded("MainMenu") && gm && gm->RetrievedServerData() &&
                   !Scenes()->IsSceneOpen("LoadingSpinnerScene");
        });
    }
    /// Switches to a scene and steps until it has started; a scene already showing is left
    /// first, so it starts again.
    bool Open(const std::string& scene) {
        if (game.SceneLoaded(scene.c_str()) && scene != "LevelSelect" && !Open("LevelSelect"))
            return false;
        Scenes()->SwitchScene(scene);
        const bool loaded = game.StepUntil([&] { return game.SceneLoaded(scene.c_str()); });
        game.world.Step(2);
        return loaded;
    }
    /// What the Tavlo app leaves on a linked phone.
    void WriteDeviceFile(const std::string& deviceId) { phone.WriteDeviceFile(deviceId); }
    /// Links a phone at the partner and logs in as the Tavlo screen would; the account id.
    std::string LogIn(const std::string& deviceId = "PHONE-1") {
        return phone.LogIn(partner, deviceId, [&](auto done) { return game.StepUntil(done); });
    }

    engine::SceneObject* Find(const std::string& scene, const std::string& path) {
        engine::Scene* s = game.world.GetEngine().Scenes().GetSceneByName(scene);
        return s ? s->Find(path) : nullptr;
    }
    std::string TextOf(const std::string& scene, const std::string& path) {
        engine::SceneObject* o = Find(scene, path);
        auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(no text)";
    }
    /// Whether the object is drawn (active all the way up).
    bool Shown(const std::string& scene, const std::string& path) {
        engine::SceneObject* o = Find(scene, path);
        return o && o->ActiveInHierarchy();
    }
    bool Logged(const std::string& start) {
        for (const auto& line : game.world.LogCapture().Lines())
            if (line.text.rfind(start, 0) == 0) return true;
        return false;
    }
    int CountLogged(const std::string& start) {
        int n = 0;
        for (const auto& line : game.world.LogCapture().Lines())
            n += line.text.rfind(start, 0) == 0;
        return n;
    }
    static game::SceneController* Scenes() { return game::SceneController::Instance(); }

    PartnerPhone phone;
    RunningPartner partner;
    ShippedGame game{SeedTablesFile(), {}, &partner};
};

}  // namespace testing_support
