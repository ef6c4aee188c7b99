/*
 * Stands in on the desktop for phone services, keeping the state behind the static calls in
 * function-local statics that last for the whole process and take no lock. App launches and links
 * go through one replaceable launcher object, which records what it was asked to do. Permission
 * requests are answered at once from a stored setting, so a check made right after a request
 * already sees the result.
 */
#include "platform/android.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "engine/log.h"

extern char** environ;

namespace platform {
namespace {

std::string& Package() {
    static std::string package = "com.galerun.game";
    return package;
}

struct Permissions {
    std::map<std::string, bool> held;
    bool answer = true;
};

Permissions& PermissionState() {
    static Permissions permissions;
    return permissions;
}

std::shared_ptr<AppLauncher>& CurrentLauncher() {
    static std::shared_ptr<AppLauncher> launcher = std::make_shared<DesktopAppLauncher>();
    return launcher;
}

// Starts `program url` as its own process: the link is one argument, never parsed by a
// shell. The child is reaped on a detached thread so no zombie is left behind.
bool SpawnOpener(const std::string& program, const std::string& url, std::string* error) {
    // argv needs writable char pointers, so the strings are copied; the copies have to live only
    // until posix_spawnp returns.
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error code itself instead of setting errno. Zero means the child
    // was created, not that it managed to open the link.
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        *error = std::strerror(rc);
        return false;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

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
    // An empty handler counts as a successful start; one that returns false leaves no entry in the
    // launch record.
    if (handler && !handler()) return false;
    launched_.push_back(packageName);
    engine::Log::Info("Launched app {0}", packageName);
    return true;
}

void DesktopAppLauncher::OpenUrl(const std::string& url) {
    // Recorded before any attempt, so a link whose opener fails to start is still in the list.
    opened_.push_back(url);
    if (urlOpener_.empty()) {
        engine::Log::Info("Opened link {0}", url);
        return;
    }
    std::string error;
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

void Android::SetLauncher(std::shared_ptr<AppLauncher> launcher) {
    // Null installs a fresh desktop launcher, so Launcher() can always dereference. This process's
    // hold on the old one ends here, and references taken from Launcher() dangle unless someone
    // else owns it.
    CurrentLauncher() = launcher ? std::move(launcher) : std::make_shared<DesktopAppLauncher>();
}

bool Android::HasPermission(const std::string& permission) {
    const auto& held = PermissionState().held;
    const auto it = held.find(permission);
    // A permission never requested or set has no entry and counts as not held.
    return it != held.end() && it->second;
}

void Android::RequestPermission(const std::string& permission) {
    Permissions& state = PermissionState();
    // Overwrites an earlier decision: a permission already held is lost if the current answer is
    // false.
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
