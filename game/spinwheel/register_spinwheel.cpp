#include "game/spinwheel/register_spinwheel.h"

#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

void RegisterSpinWheelTypes(engine::Registry& r) {
    SpinWheelManager::Register(r);
}

}  // namespace game
