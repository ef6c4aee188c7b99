#pragma once
// The settings screen's part of the state dump.
#include "engine/core/engine.h"
#include "platform/json.h"

namespace app {

/// `timeScale`, `settings` ({SFX, Music, Vibrate}: 1 on, 0 off, a missing key on) and
/// `rateState` (the last rating answer, null before the first).
void DescribeSettings(engine::Engine& engine, platform::Json& state);

}  // namespace app
