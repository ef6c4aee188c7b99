/*
 * Answers the game's phone services on a desktop. The package id, permissions, launcher and
 * storage root each live in a function-local static behind a small accessor, so the static methods
 * of Android share one state for the whole process, with no lock around it. Opening a link runs
 * through a fixed path: IsOpenableUrl filters it, DesktopAppLauncher records it, and SpawnOpener
 * starts the configured program with a reduced environment. Launching an app consults the
 * launcher's own registry, so apps must be installed there first.
 */
#include "platform/android.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/log.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace platform {
namespace {

std::string& Package() {
    static std::string package = "com.galerun.game";
    return package;
}

// `held` has an entry only for permissions that were requested or set; `answer` is what
// RequestPermission writes there.
struct Permissions {
    std::map<std::string, bool> held;
    bool answer = true;
};

Permissions& PermissionState() {
    static Permissions permissions;
    return permissions;
}

// Never holds null: it starts with a desktop launcher and SetLauncher swaps null for a fresh one,
// which is why Launcher() may dereference it unchecked.
std::shared_ptr<AppLauncher>& CurrentLauncher() {
    static std::shared_ptr<AppLauncher> launcher = std::make_shared<DesktopAppLauncher>();
    return launcher;
}

// What the opener may see of the game's environment: enough to find the desktop session,
// nothing else (the partner credentials may be given through the environment).
std::vector<std::string> OpenerEnvironment() {
    static constexpr std::string_view kKept[] = {"PATH",
                                                 "HOME",
                                                 "USER",
                                                 "LANG",
                                                 "LC_ALL",
                                                 "DISPLAY",
                                                 "WAYLAND_DISPLAY",
                                                 "XAUTHORITY",
                                                 "XDG_RUNTIME_DIR",
                                                 "XDG_DATA_DIRS",
                                                 "XDG_CONFIG_DIRS",
                                                 "XDG_CURRENT_DESKTOP",
                                                 "DBUS_SESSION_BUS_ADDRESS"};
    std::vector<std::string> kept;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        // Names are compared whole: "LANG=C" gives "LANG" and is kept with its value, while
        // "LANGUAGE=en" gives "LANGUAGE" and is dropped.
        const std::string_view name = text.substr(0, text.find('='));
        if (std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept))
            kept.emplace_back(text);
    }
    return kept;
}

// Starts `program url` as its own process: the link is one argument, never parsed by a
// shell. The child is reaped on a detached thread so no zombie is left behind.
bool SpawnOpener(const std::string& program, const std::string& url, std::string* error) {
    // argv wants writable char pointers, so both strings are copied.
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    std::vector<std::string> environment = OpenerEnvironment();
    std::vector<char*> envp;
    // These pointers lead into the strings of `environment`, which must stay alive and unchanged
    // until the spawn call returns.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The result is itself the error number; errno is not consulted.
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, envp.data());
    if (rc != 0) {
        *error = std::strerror(rc);
        return false;
    }
    // The pid is captured by value because this function returns long before the child may end.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

// Installing the same package again replaces its handler, also with an empty one.
void DesktopAppLauncher::Install(const std::string& packageName, LaunchHandler onLaunch) {
    installed_[packageName] = std::move(onLaunch);
}

void DesktopAppLauncher::Uninstall(const std::string& packageName) {
    installed_.erase(packageName);
}

bool DesktopAppLauncher::IsInstalled(const std::string& packageName) const {
    return installed_.contains(packageName);
}

bool DesktopAppLauncher::LaunchApp(const std::string& packageName) {
    const auto it = installed_.find(packageName);
    if (it == installed_.end()) return false;
    // Copy: the handler may install or uninstall apps.
    const LaunchHandler handler = it->second;
    // An app without a handler counts as started. A handler that returns false leaves no trace in
    // LaunchedApps().
    if (handler && !handler()) return false;
    launched_.push_back(packageName);
    engine::Log::Info("Launched app {0}", packageName);
    return true;
}

bool IsOpenableUrl(std::string_view url) {
    constexpr std::string_view kStore = "market://details?id=";
    const bool web = url.starts_with("https://") && url.size() > 8;
    const bool store =
        url.starts_with(kStore) && url.size() > kStore.size() &&
        std::all_of(url.begin() + kStore.size(), url.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
        });
    // No white space or control bytes: one link, nothing an opener could read as more.
    const bool plain = std::all_of(url.begin(), url.end(), [](char c) {
        // Without the cast, bytes above 0x7f could be negative where char is signed and would fail
        // the comparison; with it they pass.
        return static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
    });
    return (web || store) && plain;
}

void DesktopAppLauncher::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        engine::Log::Warning("Link {0} is not opened: only https:// and store links are", url);
        return;
    }
    // Recorded before the opener runs, so a link whose opener fails to start is listed too.
    opened_.push_back(url);
    if (urlOpener_.empty()) {
        engine::Log::Info("Opened link {0}", url);
        return;
    }
    std::string error;
    // Success means only that the process was started; its exit status is not looked at.
    if (SpawnOpener(urlOpener_, url, &error)) {
        engine::Log::Info("Opened link {0} with {1}", url, urlOpener_);
    } else {
        engine::Log::Warning("Link {0} could not be opened with {1}: {2}", url, urlOpener_, error);
    }
}

const std::string& Android::PackageName() {
    return Package();
}

void Android::SetPackageName(std::string packageName) {
    Package() = std::move(packageName);
}

void Android::Vibrate() {
    engine::Log::Info("Device vibrates");
}

AppLauncher& Android::Launcher() {
    return *CurrentLauncher();
}

DesktopAppLauncher* Android::DesktopLauncher() {
    return dynamic_cast<DesktopAppLauncher*>(CurrentLauncher().get());
}

// Dropping the old launcher can destroy it, so a reference or pointer obtained earlier must not be
// used after this call.
void Android::SetLauncher(std::shared_ptr<AppLauncher> launcher) {
    CurrentLauncher() = launcher ? std::move(launcher) : std::make_shared<DesktopAppLauncher>();
}

bool Android::HasPermission(const std::string& permission) {
    const auto& held = PermissionState().held;
    // Looks up without inserting; a permission nobody asked for counts as not held.
    const auto it = held.find(permission);
    return it != held.end() && it->second;
}

void Android::RequestPermission(const std::string& permission) {
    Permissions& state = PermissionState();
    // The answer is there at once and overwrites what was held: with the answer set to false, a
    // request revokes a permission granted through SetPermission.
    state.held[permission] = state.answer;
    engine::Log::Info("Permission {0} {1}", permission, state.answer ? "granted" : "denied");
}

void Android::SetPermissionAnswer(bool grant) {
    PermissionState().answer = grant;
}

void Android::SetPermission(const std::string& permission, bool granted) {
    PermissionState().held[permission] = granted;
}

namespace {
// An empty path until SetExternalStorageRoot is called.
std::filesystem::path& StorageRoot() {
    static std::filesystem::path root;
    return root;
}
}  // namespace

const std::filesystem::path& Android::ExternalStorageRoot() {
    return StorageRoot();
}

void Android::SetExternalStorageRoot(std::filesystem::path root) {
    StorageRoot() = std::move(root);
}

}  // namespace platform
