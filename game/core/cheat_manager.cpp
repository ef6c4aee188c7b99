/*
 * Exposes to content the switch that lets GameManager::ShowRatePopup skip its cooldown and
 * already-rated checks.
 */
#include "game/core/cheat_manager.h"

#include "engine/content/reflect.h"

namespace game {

void CheatManager::Register(engine::Registry& r) {
    engine::RegisterComponent<CheatManager>(r, "CheatManager")
        .Field("ignoreRatingCooldown", &CheatManager::ignoreRatingCooldown);
}

}  // namespace game
