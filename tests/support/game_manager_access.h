#pragma once
// What tests set on the game manager that no game code may: the app state that the
// no-connection popup shows and the version asset that the start-up gate reads.
#include "game/core/game_manager.h"

namespace game {

class GameManagerTestAccess {
public:
    static void SetAppState(GameManager& gm, AppState state) { gm.gate.state_ = state; }
    /// Before the gate starts (the game manager's first frame).
    static void SetAppVersion(GameManager& gm, AppVersionData* version) { gm.appVersion = version; }
};

}  // namespace game
