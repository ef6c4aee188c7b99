#include "game/register_game.h"

#include "engine/register_engine.h"
#include "game/ads/register_ads.h"
#include "game/core/register_core.h"

namespace game {

void RegisterGameTypes(engine::Registry& registry) {
    engine::RegisterEngineTypes(registry);
    RegisterCoreTypes(registry);
    RegisterAdTypes(registry);
}

}  // namespace game
