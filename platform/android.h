#pragma once
// The phone services the game calls, as the desktop provides them: the app's package id
// (configuration), vibration (a log line: a desktop has no motor).
#include <string>

namespace platform {

class Android {
public:
    /// The app's package identifier, as the store knows it.
    static const std::string& PackageName();
    static void SetPackageName(std::string packageName);
    /// The standard short vibration.
    static void Vibrate();
};

}  // namespace platform
