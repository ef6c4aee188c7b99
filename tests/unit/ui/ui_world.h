#pragma once
// The boot world with popups whose close buttons are back buttons, and the back key.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "tests/unit/core/boot/boot_world.h"

namespace testing_support {

/// A popup "NAME" whose "Canvas/Close" button closes it and is its back button.
inline std::string ClosablePopup(const std::string& name) {
    return R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "ButtonFunc" } ],
      "children": [ { "name": "Close", "components": [
        { "type": "Button", "onClick": [ { "target": "Canvas", "call": "ButtonFunc.CloseScene", "arg": ")" +
           name + R"(" } ] },
        { "type": "AddAsBackButton" } ] } ] } ] })";
}

struct UiWorld {
    UiWorld() {
        for (const char* name : {"PopupA", "PopupB"})
            boot.world.AddScene(name, ClosablePopup(name));
        boot.world.Step(2);
        game::GameManager::Instance()->SetGameLoaded(true);
    }
    engine::Engine& GetEngine() { return boot.GetEngine(); }
    game::GameManager& Gm() { return *game::GameManager::Instance(); }
    game::SceneController& Scenes() { return *game::SceneController::Instance(); }
    void Open(const char* popup) {
        Scenes().OpenSceneAsync(popup, true);
        boot.world.Step(2);
    }
    void PressBack() {
        GetEngine().GetInput().KeyPress(engine::Key::Escape);
        boot.world.Step();
        GetEngine().GetInput().KeyRelease(engine::Key::Escape);
        boot.world.Step(2);
    }
    /// The objects' names on the back-button stack, top last.
    std::vector<std::string> BackStack() {
        std::vector<std::string> names;
        for (const auto& b : Gm().BackButtons().Buttons())
            names.push_back(b ? b->Name() : "(gone)");
        return names;
    }
    bool Loaded(const char* scene) { return boot.Loaded(scene); }

    BootWorld boot;
};

}  // namespace testing_support
