#pragma once
// The level's part of --dump-state.
#include "engine/core/engine.h"
#include "platform/json.h"

namespace app {

/// level, endlessMode, score, scoreReq, health, gameResult, currDeathCount, spawnedCount,
/// clock and scoreMultiplier (null where the value has no meaning now).
void DescribeGameplay(engine::Engine& engine, platform::Json& state);

}  // namespace app
