#pragma once
// Debug switches that testers flip from the debug panel.
#include "game/core/base_manager.h"

namespace game {

class CheatManager : public BaseManager<CheatManager> {
public:
    bool ignoreRatingCooldown = false;

    void ResetValues() { ignoreRatingCooldown = false; }
};

}  // namespace game
