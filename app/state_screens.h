#pragma once
// The ad offers' part of the state dump.
#include "platform/json.h"

namespace app {

/// `disableAds`: the player (or the debug panel) turned ads off for this run.
void DescribeScreens(platform::Json& state);

}  // namespace app
