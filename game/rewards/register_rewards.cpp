/*
 * Passes the registry on to the reward components' own static Register functions; a new component
 * needs its own call here.
 */
#include "game/rewards/register_rewards.h"

#include "game/rewards/daily_login_controller.h"
#include "game/rewards/lock_while_paying.h"
#include "game/rewards/tvl_login_controller.h"
#include "game/rewards/tvl_manager.h"

namespace game {

void RegisterRewardTypes(engine::Registry& r) {
    TVLManager::Register(r);
    DailyLoginController::Register(r);
    TVLLoginController::Register(r);
    LockWhilePaying::Register(r);
}

}  // namespace game
