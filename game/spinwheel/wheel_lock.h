#pragma once
// The pointer: remembers the slice whose peg passed it last and, when the wheel stops, hands
// that slice's reward to the spin screen.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/tweens/tween_animation.h"
#include "game/spinwheel/wheel_reward_data.h"

namespace game {

class SpinController;
class SpinWheelSlice;

class WheelLock : public engine::Component {
public:
    engine::Ref<SpinController> spinController;
    engine::Ref<engine::TweenAnimation> tick;  ///< the pointer's flick on each peg

    SpinWheelSlice* CurrSlice() const { return currSlice.Get(); }
    /// Passes the reward of the slice under the pointer to the spin screen.
    void SetReward();

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Register(engine::Registry& r);

private:
    engine::Ref<SpinWheelSlice> currSlice;
};

}  // namespace game
