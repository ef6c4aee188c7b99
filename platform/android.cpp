#include "platform/android.h"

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

}  // namespace platform
