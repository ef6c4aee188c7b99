#pragma once
// The instructions panel: shows the level's text and, after a delay or a tap, starts play
// (the start event, the clock, the player and the spawner).
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class LevelManager;

enum class HideType : int32_t { Time = 0, Tap = 1 };

class InstructionsController : public engine::Component {
public:
    engine::Ref<engine::Text> instructionText;
    engine::Ref<engine::SceneObject> display;
    engine::Ref<engine::SceneObject> doubler;
    HideType hideType = HideType::Time;
    ManagerRef<GameManager> gameManager;

    static void Register(engine::Registry& r);

    void ShowInstructions(const std::string& instructions);
    void TapHide(float delay);

    /// Subscribes here rather than in Start: every component of the scene is enabled before
    /// any starts, so the text the game scene posts from its Start always finds the panel.
    void OnEnable() override;
    void Start() override;

private:
    engine::Routine DelayedHideCR(float delay);

    ManagerRef<LevelManager> levelManager;
};

}  // namespace game
