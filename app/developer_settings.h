#pragma once
// The developer setting, which makes the testers' debug panel exist, and the display density
// a headless run reports.
#include <string>

#include "app/config.h"
#include "engine/core/engine.h"

namespace app {

/// Reads "developer" (true/false; the environment's GALERUN_DEVELOPER, "1" or "0", wins) and
/// "screenDpi" (the density headless runs report; the window reports its own). False, with
/// the reason, when a value is of the wrong kind.
bool ConfigureDeveloper(const Config& config, engine::EngineConfig& engineConfig,
                        std::string* error);

}  // namespace app
