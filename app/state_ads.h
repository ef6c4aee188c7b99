#pragma once
// The ads' part of the state dump.
#include "engine/core/engine.h"
#include "platform/json.h"

namespace app {

/// `adsShown` (every full-screen ad that ended, in order: {placement, result}) and
/// `bannerVisible` (the main banner is on screen).
void DescribeAds(engine::Engine& engine, platform::Json& state);

}  // namespace app
