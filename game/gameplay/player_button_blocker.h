#pragma once
// On a button over the play area: while the button is held the player does not steer, and
// on release it is freed again, if the press froze a steering player and nothing (a death,
// the instructions, a screen the button opened) has frozen it since.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;

class PlayerButtonBlocker : public engine::Component {
public:
    bool hasOpenedUi = false;

    static void Register(engine::Registry& r);

    void DisablePlayer();
    void ActivatePlayer();
    void SetHasOpenUi(bool newVal) { hasOpenedUi = newVal; }

    /// Follows the button's press: frozen when it goes down, freed when it comes up.
    void Update() override;
    void OnEnable() override;

private:
    bool wasPressed_ = false;
    bool frozeActivePlayer_ = false;  ///< the last press froze a player that was steering
    ManagerRef<GameManager> gameManager;
};

}  // namespace game
