#include "game/gameplay/register_gameplay.h"

#include "game/gameplay/level_data.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/spawner.h"

namespace game {

void RegisterGameplayTypes(engine::Registry& r) {
    LevelRating::Register(r);
    LevelData::Register(r);
    LevelManager::Register(r);
    Spawner::Register(r);
}

}  // namespace game
