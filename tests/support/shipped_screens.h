#pragma once
// The shipped game driven through its screens as a player would: objects found by their
// scene path, buttons tapped, popups opened and closed, and the texts read from what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "game/core/scene_controller.h"
#include "tests/support/shipped_game.h"

namespace testing_support {

class ShippedScreens {
public:
    engine::Engine& GetEngine() { return game.world.GetEngine(); }
    /// The object at `path` in a loaded scene, or nullptr.
    engine::SceneObject* Find(const char* scene, const std::string& path) {
        engine::Scene* s = GetEngine().Scenes().GetSceneByName(scene);
        return s ? s->Find(path) : nullptr;
    }
    /// Clicks the button at `path` and lets three frames pass; whether the button took it.
    bool Tap(const char* scene, const std::string& path) {
        engine::SceneObject* o = Find(scene, path);
        EXPECT_NE(o, nullptr) << scene << ": no " << path;
        auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
        const bool took = button && button->Click();
        game.world.Step(3);
        return took;
    }
    /// Opens a scene over what is showing and steps until it has started.
    void OpenPopup(const char* scene) {
        game::SceneController::Instance()->OpenSceneAsync(scene, true);
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded(scene); })) << scene;
        game.world.Step(2);
    }
    void Close(const char* scene) {
        game::SceneController::Instance()->CloseSceneAsync(scene);
        ASSERT_TRUE(game.StepUntil([&] { return !game.SceneLoaded(scene); })) << scene;
    }
    /// Whether `text` is among the texts drawn this frame.
    bool Shows(const std::string& text) {
        const auto texts = engine::VisibleTexts(engine::BuildDrawList(GetEngine()));
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    ShippedGame game;
};

}  // namespace testing_support
