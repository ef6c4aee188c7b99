/*
 * Turns two optional configuration values into the platform's app launcher. The launcher is built
 * up locally and handed over only once both values have passed their checks, so a false return
 * leaves the launcher already in place untouched.
 */
#include "app/launcher_config.h"

#include <memory>

#include "platform/android.h"

namespace app {

bool ConfigureAppLauncher(const Config& config, bool headless, std::string* error) {
    const platform::Json& values = config.values;
    auto launcher = std::make_shared<platform::DesktopAppLauncher>();
    if (values.contains("installedApps")) {
        const platform::Json& apps = values["installedApps"];
        if (!apps.is_array()) {
            *error = "\"installedApps\" is a list of package names";
            return false;
        }
        for (const auto& app : apps) {
            if (!app.is_string() || app.get<std::string>().empty()) {
                *error = "\"installedApps\" is a list of package names";
                return false;
            }
            launcher->Install(app.get<std::string>());
        }
    }
    std::string opener = headless ? "" : "xdg-open";
    if (values.contains("urlOpener")) {
        if (!values["urlOpener"].is_string()) {
            *error = "\"urlOpener\" is a program name (empty: links are only recorded)";
            return false;
        }
        // A headless run still has this value checked for its type, then drops it: "my-browser"
        // becomes the empty opener there and stays "my-browser" in the window.
        opener = headless ? "" : values["urlOpener"].get<std::string>();
    }
    launcher->SetUrlOpener(std::move(opener));
    platform::Android::SetLauncher(std::move(launcher));
    return true;
}

}  // namespace app
