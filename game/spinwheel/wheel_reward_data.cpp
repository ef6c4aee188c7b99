/*
 * Exposes the private fields of both rewards to the content system by name, so each string here
 * has to match the name used in scene data.
 */
#include "game/spinwheel/wheel_reward_data.h"

#include "engine/content/reflect.h"

namespace game {

void WheelRewardData::Register(engine::Registry& r) {
    engine::RegisterRecord<WheelRewardData>(r, "WheelRewardData")
        .Field("type", &WheelRewardData::type)
        .Field("key", &WheelRewardData::key)
        .Field("val", &WheelRewardData::val)
        .Field("secondType", &WheelRewardData::secondType)
        .Field("secondKey", &WheelRewardData::secondKey)
        .Field("secondVal", &WheelRewardData::secondVal);
}

}  // namespace game
