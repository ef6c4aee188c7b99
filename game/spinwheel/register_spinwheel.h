#pragma once
#include "engine/fwd.h"
namespace game {
/// The spin wheel's content types.
void RegisterSpinWheelTypes(engine::Registry& registry);
}  // namespace game
