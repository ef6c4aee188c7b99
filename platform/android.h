#pragma once
// The phone services the game calls, as the desktop provides them: the app's package id
// (configuration), vibration (a log line: a desktop has no motor), runtime permissions (a
// setting) and the shared storage root (a folder).
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class Android {
public:
    /// The app's package identifier, as the store knows it.
    static const std::string& PackageName();
    static void SetPackageName(std::string packageName);
    /// The standard short vibration.
    static void Vibrate();

    // ---- Runtime permissions and shared storage ----
    /// How the desktop answers for the permissions a phone would ask the player for: held
    /// from the start, never, or not until asked and then granted or refused.
    enum class PermissionSetting { Granted, Denied, AskThenGrant, AskThenDeny };
    /// "granted", "denied", "ask-grant", "ask-deny"; nothing for any other text.
    static std::optional<PermissionSetting> ParsePermissionSetting(const std::string& text);
    static void SetPermissionSetting(PermissionSetting setting);
    static bool HasPermission(const std::string& permission);
    /// Asks the player (on the desktop: applies the setting's answer at once, logged).
    static void RequestPermission(const std::string& permission);
    /// How many times the player was asked, for tests and the state dump.
    static int PermissionRequests();

    /// The root of the phone's shared storage, where other apps leave files for this one.
    static const std::filesystem::path& ExternalStorageRoot();
    static void SetExternalStorageRoot(std::filesystem::path root);
};

}  // namespace platform
