#include "game/gameplay/player_button_blocker.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_manager.h"
#include "game/gameplay/player_controller.h"

namespace game {

void PlayerButtonBlocker::Register(engine::Registry& r) {
    engine::RegisterComponent<PlayerButtonBlocker>(r, "PlayerButtonBlocker")
        .Field("hasOpenedUi", &PlayerButtonBlocker::hasOpenedUi)
        .Method("DisablePlayer", &PlayerButtonBlocker::DisablePlayer)
        .Method("ActivatePlayer", &PlayerButtonBlocker::ActivatePlayer)
        .Method("SetHasOpenUi", &PlayerButtonBlocker::SetHasOpenUi);
}

void PlayerButtonBlocker::OnEnable() {
    // Anyone else's word on the player (a death, the instructions, a screen) is the last word.
    if (GameManager* gm = gameManager.Get())
        Listen(gm->SetPlayerActive, [this](bool) { frozeActivePlayer_ = false; });
}

void PlayerButtonBlocker::DisablePlayer() {
    const auto* player = engine::FindObjectOfType<PlayerController>();
    const bool wasActive = player && player->playerActive;
    if (GameManager* gm = gameManager.Get()) gm->TogglePlayerActive(false);
    frozeActivePlayer_ = wasActive;
}

void PlayerButtonBlocker::ActivatePlayer() {
    const bool froze = frozeActivePlayer_;
    frozeActivePlayer_ = false;
    if (hasOpenedUi) {
        hasOpenedUi = false;  // the screen the button opened keeps the player frozen
        return;
    }
    // Only a player this button froze: one that was frozen already stays so.
    if (!froze) return;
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
