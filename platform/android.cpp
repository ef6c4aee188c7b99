#include "platform/android.h"

#include <mutex>
#include <set>

#include "engine/log.h"

namespace platform {
namespace {

std::string& Package() {
    static std::string package = "com.galerun.game";
    return package;
}

}  // namespace

const std::string& Android::PackageName() {
    return Package();
}

void Android::SetPackageName(std::string packageName) {
    Package() = std::move(packageName);
}

void Android::Vibrate() {
    engine::Log::Info("Device vibrates");
}

// ---- Runtime permissions and shared storage ----

namespace {

struct PermissionState {
    std::mutex mutex;
    Android::PermissionSetting setting = Android::PermissionSetting::Granted;
    std::set<std::string> answered;  ///< asked, under an Ask... setting
    int requests = 0;
};

PermissionState& Permissions() {
    static PermissionState state;
    return state;
}

std::filesystem::path& StorageRoot() {
    static std::filesystem::path root;
    return root;
}

}  // namespace

std::optional<Android::PermissionSetting> Android::ParsePermissionSetting(const std::string& text) {
    if (text == "granted") return PermissionSetting::Granted;
    if (text == "denied") return PermissionSetting::Denied;
    if (text == "ask-grant") return PermissionSetting::AskThenGrant;
    if (text == "ask-deny") return PermissionSetting::AskThenDeny;
    return std::nullopt;
}

void Android::SetPermissionSetting(PermissionSetting setting) {
    PermissionState& state = Permissions();
    std::lock_guard lock(state.mutex);
    state.setting = setting;
    state.answered.clear();
    state.requests = 0;
}

bool Android::HasPermission(const std::string& permission) {
    PermissionState& state = Permissions();
    std::lock_guard lock(state.mutex);
    switch (state.setting) {
        case PermissionSetting::Granted:
            return true;
        case PermissionSetting::Denied:
        case PermissionSetting::AskThenDeny:
            return false;
        case PermissionSetting::AskThenGrant:
            return state.answered.contains(permission);
    }
    return false;
}

void Android::RequestPermission(const std::string& permission) {
    PermissionState& state = Permissions();
    bool granted = false;
    {
        std::lock_guard lock(state.mutex);
        ++state.requests;
        state.answered.insert(permission);
        granted = state.setting == PermissionSetting::Granted ||
                  state.setting == PermissionSetting::AskThenGrant;
    }
    engine::Log::Info("Permission {0} asked: {1}", permission, granted ? "granted" : "denied");
}

int Android::PermissionRequests() {
    PermissionState& state = Permissions();
    std::lock_guard lock(state.mutex);
    return state.requests;
}

const std::filesystem::path& Android::ExternalStorageRoot() {
    return StorageRoot();
}

void Android::SetExternalStorageRoot(std::filesystem::path root) {
    StorageRoot() = std::move(root);
}

}  // namespace platform
