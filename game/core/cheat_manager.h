#pragma once
// Debug switches that testers flip from the debug panel.
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class CheatManager : public BaseManager<CheatManager> {
public:
    bool ignoreRatingCooldown = false;

    void ResetValues() { ignoreRatingCooldown = false; }

    static void Register(engine::Registry& r);
};

}  // namespace game
