#pragma once
// How a full-screen ad ended, as the ad SDK reports it: Failed, Skipped or Finished.
#include "platform/ads.h"

namespace game {
using ShowResult = platform::ShowResult;
}  // namespace game
