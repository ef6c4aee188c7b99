#pragma once
// The user-interface shell's part of the state dump.
#include "engine/core/engine.h"
#include "platform/json.h"

namespace app {

/// `launchedApps`, `openedUrls`, `backStack` (button names, top last), `highscore` (null
/// before the first endless run is over) and `endScreen` (what the open end screen shows).
void DescribeUi(engine::Engine& engine, platform::Json& state);

}  // namespace app
