#include "engine/internal/media_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "engine/log.h"
#include "engine/media/image_decode.h"
#include "engine/media/picture_header.h"

namespace engine {
namespace {

constexpr const char* kModuleFile = "libgalerun_media.so";

// The music synthesizer's worker threads (OpenMP) would otherwise spin on the cores between
// audio blocks. Read when the module brings the threading library in; set at start-up, before
// any thread could read the environment, and never over a value the user gave.
[[maybe_unused]] const bool kQuietSynthThreads = setenv("OMP_WAIT_POLICY", "PASSIVE", 0) == 0;

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

struct Loaded {
    const MediaModule* module = nullptr;
    std::string error;
};

Loaded Load() {
    std::filesystem::path file;
    if (const char* given = std::getenv("GALERUN_MEDIA_MODULE"); given && *given)
        file = given;
    else
        file = ExecutableFolder() / kModuleFile;
    // Kept for the life of the process: the window's code must outlive every frame.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {nullptr, std::string("the media module cannot be loaded: ") + dlerror()};
    using Entry = const MediaModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "galerun_media_module"));
    const MediaModule* module = entry ? entry() : nullptr;
    if (!module || module->abi != kMediaModuleAbi)
        return {nullptr, file.string() + " is not this build's media module"};
    Log::Info("Media module loaded: {0}", file.string());
    return {module, {}};
}

}  // namespace

const MediaModule* LoadMediaModule(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.module && error) *error = loaded.error;
    return loaded.module;
}

std::unique_ptr<Window> OpenWindow(Engine& engine, const WindowConfig& config, std::string* error) {
    const MediaModule* m = LoadMediaModule(error);
    return m ? m->openWindow(engine, config, error) : nullptr;
}

std::unique_ptr<AudioDevice> OpenAudioDevice(const std::filesystem::path& assetsFolder,
                                             std::string* error) {
    const MediaModule* m = LoadMediaModule(error);
    return m ? m->openAudio(assetsFolder, error) : nullptr;
}

std::optional<RgbaImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error) {
    if (!ReadPictureHeader(bytes, error)) return std::nullopt;  // before the decoder loads
    const MediaModule* m = LoadMediaModule(error);
    return m ? m->decodeImage(bytes, error) : std::nullopt;
}

}  // namespace engine
