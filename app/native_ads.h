#pragma once
// The native-ad SDK of a run and the ad network it asks: the configuration's "nativeAdUrl",
// or else the network's stand-in, started inside the game on a free loopback port.
#include <memory>

#include "app/config.h"
#include "engine/core/engine.h"

namespace devservices {
class NativeAdSource;
}

namespace app {

/// Adds the SDK to `engine` (after the network services); starts the stand-in into
/// `standIn` when no network is configured. False, with the reason logged, when the
/// configuration is unusable. A stand-in that cannot start leaves the views empty.
bool StartNativeAds(engine::Engine& engine, const Config& config,
                    std::unique_ptr<devservices::NativeAdSource>& standIn);

}  // namespace app
