/*
 * Reports the spin count and last reward from the wheel manager, and the spinning flag from the
 * wheels themselves, so the flag works without a manager.
 */
#include "app/state_wheel.h"

#include "game/spinwheel/spin_wheel.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace app {

void DescribeWheel(engine::Engine& engine, platform::Json& state) {
    const auto* manager = engine.FindObjectOfType<game::SpinWheelManager>();
    state["spinsThisSession"] = manager ? manager->SpinsThisSession() : 0;
    // Stays null until a reward exists; the check below also guards the dereference.
    platform::Json last = nullptr;
    if (manager && manager->LastWheelReward()) {
        const game::WheelRewardData& reward = *manager->LastWheelReward();
        last = {{"type", reward.Type()}, {"key", reward.Key()}, {"value", reward.Val()}};
    }
    state["lastWheelReward"] = last;
    bool spinning = false;
    // One wheel with HasSpun() true is enough; no wheels gives false.
    for (const game::SpinWheel* wheel : engine.FindObjectsOfType<game::SpinWheel>())
        spinning = spinning || wheel->HasSpun();
    state["wheelSpinning"] = spinning;
}

}  // namespace app
