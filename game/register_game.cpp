#include "game/register_game.h"

#include "engine/register_engine.h"
#include "game/cloud/register_cloud.h"
#include "game/core/register_core.h"

namespace game {

void RegisterGameTypes(engine::Registry& registry) {
    engine::RegisterEngineTypes(registry);
    RegisterCoreTypes(registry);
    RegisterCloudTypes(registry);
}

}  // namespace game
