/*
 * Freezes the player while its button is held by watching the UI system for changes in the pressed
 * button. Update turns those changes into single DisablePlayer and ActivatePlayer calls, which go
 * through the game manager.
 */
#include "game/gameplay/player_button_blocker.h"

#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/ui_system.h"
#include "game/core/game_manager.h"

namespace game {

void PlayerButtonBlocker::Register(engine::Registry& r) {
    engine::RegisterComponent<PlayerButtonBlocker>(r, "PlayerButtonBlocker")
        .Field("hasOpenedUi", &PlayerButtonBlocker::hasOpenedUi)
        .Method("DisablePlayer", &PlayerButtonBlocker::DisablePlayer)
        .Method("ActivatePlayer", &PlayerButtonBlocker::ActivatePlayer)
        .Method("SetHasOpenUi", &PlayerButtonBlocker::SetHasOpenUi);
}

void PlayerButtonBlocker::DisablePlayer() {
    if (GameManager* gm = gameManager.Get()) gm->TogglePlayerActive(false);
}

void PlayerButtonBlocker::ActivatePlayer() {
    // The flag covers one release only, so it has to be set before the release is noticed; the
    // next press and release work normally again.
    if (hasOpenedUi) {
        hasOpenedUi = false;  // the screen the button opened keeps the player frozen
        return;
    }
    if (GameManager* gm = gameManager.Get()) gm->TogglePlayerActive(true);
}

void PlayerButtonBlocker::Update() {
    const auto* ui = engine::Engine::Current().GetSystem<engine::UiSystem>();
    const engine::Button* own = GetComponent<engine::Button>();
    // A missing UI system or button counts as not pressed, which also ends a press in progress.
    const bool pressed = ui && own && ui->PressedButton() == own;
    if (pressed && !wasPressed_) DisablePlayer();
    if (!pressed && wasPressed_) ActivatePlayer();
    wasPressed_ = pressed;
}

}  // namespace game
