/*
 * Tries the launcher first and falls back to the market link only when LaunchApp returns false.
 */
#include "game/core/open_external_app.h"

#include "platform/android.h"

namespace game {

void OpenExternalApp::OpenApp(const std::string& packageName, const std::string& /*store*/) {
    platform::AppLauncher& launcher = platform::Android::Launcher();
    if (!launcher.LaunchApp(packageName)) launcher.OpenUrl("market://details?id=" + packageName);
}

}  // namespace game
