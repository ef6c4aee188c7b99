#pragma once
// The desktop's app launcher from the configuration: which apps count as installed, and the
// program that opens store links and web pages in the window.
#include <string>

#include "app/config.h"

namespace app {

/// "installedApps": package names (default none); "urlOpener": a program looked up in PATH
/// (default "xdg-open" in the window; headless runs only record links). False with the reason
/// when a value is malformed.
bool ConfigureAppLauncher(const Config& config, bool headless, std::string* error);

}  // namespace app
