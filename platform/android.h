#pragma once
// The phone services the game calls, as the desktop provides them: the app's package id
// (configuration), vibration (a log line: a desktop has no motor), runtime permissions, the
// shared storage root (a folder), and the app launcher: starting another installed app by
// package name and opening store links and web pages.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// What the phone's package manager and activity do for us: start an app, open a link.
class AppLauncher {
public:
    virtual ~AppLauncher() = default;
    /// Starts the installed app; false when it has no launch request (not installed) or
    /// could not be started.
    virtual bool LaunchApp(const std::string& packageName) = 0;
    /// Opens a store link ("market://details?id=...") or a web page.
    virtual void OpenUrl(const std::string& url) = 0;
};

/// The desktop's launcher: a registry of "installed" apps (from the configuration, or an app
/// stand-in that registers itself with a launch handler), and a record of every launch and
/// every link opened. Links are handed to an opener program (xdg-open in the window) as one
/// argument of a spawned process, never through a shell; without one they are only logged.
/// Whether a link may go to the desktop's opener: "https://..." or the store link the game
/// makes ("market://details?id=" and a package name), with no white space or control bytes.
bool IsOpenableUrl(std::string_view url);

class DesktopAppLauncher : public AppLauncher {
public:
    /// Runs when an installed app is launched; false when the app failed to start.
    using LaunchHandler = std::function<bool()>;

    /// Marks an app as installed; launching it calls `onLaunch` when one is given.
    void Install(const std::string& packageName, LaunchHandler onLaunch = {});
    void Uninstall(const std::string& packageName);
    bool IsInstalled(const std::string& packageName) const;
    /// The program that opens links (looked up in PATH); empty: links are only recorded.
    void SetUrlOpener(std::string program) { urlOpener_ = std::move(program); }
    const std::string& UrlOpener() const { return urlOpener_; }

    bool LaunchApp(const std::string& packageName) override;
    void OpenUrl(const std::string& url) override;

    /// Package names started, in order.
    const std::vector<std::string>& LaunchedApps() const { return launched_; }
    /// Links opened (or recorded), in order; a link IsOpenableUrl refuses is neither. The
    /// opener gets a clean environment (the desktop session's variables only).
    const std::vector<std::string>& OpenedUrls() const { return opened_; }

private:
    std::map<std::string, LaunchHandler> installed_;
    std::vector<std::string> launched_;
    std::vector<std::string> opened_;
    std::string urlOpener_;
};

class Android {
public:
    /// The app's package identifier, as the store knows it.
    static const std::string& PackageName();
    static void SetPackageName(std::string packageName);
    /// The standard short vibration.
    static void Vibrate();

    /// The launcher of this process: a desktop one with nothing installed until set.
    static AppLauncher& Launcher();
    /// The desktop launcher, or nullptr when another one was set.
    static DesktopAppLauncher* DesktopLauncher();
    /// Replaces the launcher (a fresh desktop one for each run or test).
    static void SetLauncher(std::shared_ptr<AppLauncher> launcher);

    /// Runtime permissions ("android.permission.READ_EXTERNAL_STORAGE"). On the desktop the
    /// player's answer to a request is a setting: granted unless told otherwise.
    static bool HasPermission(const std::string& permission);
    static void RequestPermission(const std::string& permission);
    /// What the desktop answers to the next requests, and whether a permission is held now.
    static void SetPermissionAnswer(bool grant);
    static void SetPermission(const std::string& permission, bool granted);

    /// The root of the phone's shared storage, where other apps leave files for this one.
    static const std::filesystem::path& ExternalStorageRoot();
    static void SetExternalStorageRoot(std::filesystem::path root);
};

}  // namespace platform
