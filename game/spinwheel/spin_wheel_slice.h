#pragma once
// One slice of the wheel: shows its reward as an icon and a label that turn with the wheel.
// Its peg (a trigger collider on a child object) tells the pointer which slice passed.
#include <string>

#include "engine/core/component.h"
#include "engine/core/sprite.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/spinwheel/wheel_reward_data.h"

namespace game {

class CurrencyManager;

class SpinWheelSlice : public engine::Component {
public:
    std::string rewardId;  ///< scene data only
    engine::Ref<engine::SpriteRenderer> rewardImage;
    engine::Ref<engine::Text> rewardName;

    const WheelRewardData& WheelReward() const { return wheelReward; }
    /// Whether the wheel's reward list reached this slice.
    bool HasReward() const { return initialized; }

    /// Takes the reward and shows it: an icon and a text by the reward's type.
    void Initialize(const WheelRewardData& rewardData);
    void SetSliceImage(const engine::SpriteRef& sprite);
    void SetSliceText(const std::string& text);

    static void Register(engine::Registry& r);

private:
    CurrencyManager* Currency();

    WheelRewardData wheelReward;
    bool initialized = false;
    engine::Ref<CurrencyManager> currencyManager;
};

}  // namespace game
