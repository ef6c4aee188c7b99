/*
 * Shows the posted text and later starts the level through one shared routine, DelayedHideCR,
 * reached either by the timed hide or by a tap. The player is frozen in Start and stays so until
 * that routine, or the start overlay, frees it.
 */
#include "game/gameplay/instructions_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"

namespace game {
namespace {

constexpr float kShowSeconds = 2.0f;

}  // namespace

void InstructionsController::Register(engine::Registry& r) {
    engine::RegisterEnum<HideType>(r, "HideType",
                                   {{"Time", HideType::Time}, {"Tap", HideType::Tap}});
    engine::RegisterComponent<InstructionsController>(r, "InstructionsController")
        .Field("instructionText", &InstructionsController::instructionText)
        .Field("display", &InstructionsController::display)
        .Field("doubler", &InstructionsController::doubler)
        .Field("hideType", &InstructionsController::hideType)
        .Method("TapHide", &InstructionsController::TapHide);
}

void InstructionsController::OnEnable() {
    if (GameManager* gm = gameManager.Get())
        Listen(gm->ShowInstructions, [this](const std::string& text) { ShowInstructions(text); });
}

void InstructionsController::Start() {
    if (GameManager* gm = gameManager.Get()) gm->TogglePlayerActive(false);
}

void InstructionsController::ShowInstructions(const std::string& instructions) {
    if (engine::SceneObject* panel = display.Get()) panel->SetActive(true);
    if (engine::Text* text = instructionText.Get()) text->SetText(instructions);
    // In Tap mode nothing is scheduled here, so the level waits until TapHide is called.
    if (hideType == HideType::Time) StartRoutine(DelayedHideCR(kShowSeconds));
}

void InstructionsController::TapHide(float delay) {
    // A tap is ignored while the doubler popup is open, so it can't start the level behind it.
    if (engine::SceneObject* popup = doubler.Get(); popup && popup->ActiveInHierarchy()) return;
    StartRoutine(DelayedHideCR(delay));
}

engine::Routine InstructionsController::DelayedHideCR(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (LevelManager* levels = levelManager.Get()) levels->GameDoStart();
    GameManager* gm = gameManager.Get();
    if (gm) {
        gm->ToggleTimerStart(true);
        // When the level was loaded from the game, GameSceneController has its start overlay open,
        // and closing that overlay frees the player instead. Clock and spawner start here in both
        // cases.
        if (!gm->LoadFromGame()) gm->TogglePlayerActive(true);
        gm->ToggleSpawner(true);
    }
    // Also ends any other hide routine still waiting.
    GetObject().SetActive(false);
}

}  // namespace game
