/*
 * Passes one registry through the engine's registration first and then through each game module's,
 * so a single call makes all of them known to content. A new module needs its header above and its
 * own call in RegisterGameTypes.
 */
#include "game/register_game.h"

#include "engine/content/register_engine.h"
#include "game/ads/register_ads.h"
#include "game/cloud/register_cloud.h"
#include "game/core/register_core.h"
#include "game/economy/register_economy.h"
#include "game/gameplay/register_gameplay.h"
#include "game/rewards/register_rewards.h"
#include "game/spinwheel/register_spinwheel.h"
#include "game/ui/register_ui.h"

namespace game {

void RegisterGameTypes(engine::Registry& registry) {
    engine::RegisterEngineTypes(registry);
    RegisterCoreTypes(registry);
    RegisterAdTypes(registry);
    RegisterEconomyTypes(registry);
    RegisterRewardTypes(registry);
    RegisterSpinWheelTypes(registry);
    RegisterGameplayTypes(registry);
    RegisterCloudTypes(registry);
    RegisterUiTypes(registry);
}

}  // namespace game
