/*
 * Hands the registry to each spin wheel class in turn, and the class adds its own entry, as
 * BuySpinController does with its fields and button methods. A new type for this screen needs its
 * call here, or this function leaves it unregistered.
 */
#include "game/spinwheel/register_spinwheel.h"

#include "game/spinwheel/buy_spin_controller.h"
#include "game/spinwheel/spin_controller.h"
#include "game/spinwheel/spin_count_display.h"
#include "game/spinwheel/spin_tvl_controller.h"
#include "game/spinwheel/spin_wheel.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "game/spinwheel/spin_wheel_slice.h"
#include "game/spinwheel/wheel_lock.h"
#include "game/spinwheel/wheel_reward_data.h"

namespace game {

void RegisterSpinWheelTypes(engine::Registry& r) {
    WheelRewardData::Register(r);
    SpinWheelManager::Register(r);
    SpinWheelSlice::Register(r);
    SpinWheel::Register(r);
    WheelLock::Register(r);
    SpinController::Register(r);
    BuySpinController::Register(r);
    SpinCountDisplay::Register(r);
    SpinTVLController::Register(r);
}

}  // namespace game
