#include "engine/reflect.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

void RegisterSpinWheelTypes(engine::Registry& r) {
    engine::RegisterComponent<SpinWheelManager>(r, "SpinWheelManager")
        .Field("startingSpinCount", &SpinWheelManager::startingSpinCount)
        .Field("spinSoftCap", &SpinWheelManager::spinSoftCap)
        .Field("spinTimer", &SpinWheelManager::spinTimer);
}

}  // namespace game
