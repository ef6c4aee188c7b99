#pragma once
// The spin wheel's part of the state dump.
#include "engine/core/engine.h"
#include "platform/json.h"

namespace app {

/// `spinsThisSession`, `lastWheelReward` ({type, key, value} of the last result paid, null
/// before the first) and `wheelSpinning` (a wheel is turning from a kick).
void DescribeWheel(engine::Engine& engine, platform::Json& state);

}  // namespace app
