/*
 * Applies the developer switch and the headless display density at start. The switch is off by
 * default, then taken from the configuration, then from the environment, and ends in a static flag
 * of DeveloperContent; `error` must point to a string.
 */
#include "app/developer_settings.h"

#include <cstdlib>
#include <string_view>

#include "engine/log.h"
#include "game/ui/developer_content.h"

namespace app {

bool ConfigureDeveloper(const Config& config, engine::EngineConfig& engineConfig,
                        std::string* error) {
    bool developer = false;
    if (config.values.contains("developer")) {
        const auto& value = config.values["developer"];
        if (!value.is_boolean()) {
            *error = "\"developer\" is true or false";
            return false;
        }
        developer = value.get<bool>();
    }
    // Read after the file's value so that it can override it. A malformed "developer" in the file
    // has already failed by then, even with this variable set.
    if (const char* env = std::getenv("GALERUN_DEVELOPER")) {
        const std::string_view text(env);
        if (text != "1" && text != "0") {
            *error = "GALERUN_DEVELOPER is 1 or 0";
            return false;
        }
        developer = text == "1";
    }
    game::DeveloperContent::enabled = developer;
    if (developer)
        engine::Log::Info("Developer tools are on: the settings screen has a debug panel");

    if (config.values.contains("screenDpi")) {
        // The range is checked with the other known keys.
        engineConfig.screenDpi = config.values["screenDpi"].get<float>();
    }
    return true;
}

}  // namespace app
