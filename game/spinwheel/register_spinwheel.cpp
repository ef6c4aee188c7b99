#include "game/spinwheel/register_spinwheel.h"

#include "game/spinwheel/spin_wheel_manager.h"
#include "game/spinwheel/wheel_reward_data.h"

namespace game {

void RegisterSpinWheelTypes(engine::Registry& r) {
    WheelRewardData::Register(r);
    SpinWheelManager::Register(r);
}

}  // namespace game
