#include "game/spinwheel/wheel_lock.h"

#include "engine/content/reflect.h"
#include "engine/physics/physics.h"
#include "game/spinwheel/spin_controller.h"
#include "game/spinwheel/spin_wheel.h"
#include "game/spinwheel/spin_wheel_slice.h"

namespace game {

void WheelLock::Register(engine::Registry& r) {
    engine::RegisterComponent<WheelLock>(r, "WheelLock")
        .Field("spinController", &WheelLock::spinController)
        .Field("tick", &WheelLock::tick);
}

void WheelLock::OnEnable() {
    Listen(SpinWheel::OnWheelStop, [this] { SetReward(); });
}

void WheelLock::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject* parent = other.GetObject().Parent();
    if (!parent) return;
    auto* slice = parent->GetComponent<SpinWheelSlice>();
    if (!slice) return;
    currSlice = slice;
    if (engine::TweenAnimation* flick = tick.Get()) flick->Play();
}

void WheelLock::SetReward() {
    SpinController* controller = spinController.Get();
    if (!controller) return;
    // A slice the reward list did not reach, or a stop before any peg passed, still ends the
    // spin: as a miss, so the screen never waits on "Spinning..." for ever.
    const SpinWheelSlice* slice = currSlice.Get();
    controller->SetReward(slice && slice->HasReward() ? slice->WheelReward()
                                                      : WheelRewardData("none", "", 0));
}

}  // namespace game
