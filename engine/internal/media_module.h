#pragma once
// Inside the engine: the table of entry points the media module exports, and its loader.
// The module is built from the SDL-backed sources and resolves the engine's own symbols
// from the executable that loads it (which therefore exports them, see engine/CMakeLists.txt).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/core/sprite.h"
#include "engine/core/window.h"

namespace engine {

/// Bumped whenever the table changes, so a stale module from another build is refused.
inline constexpr int kMediaModuleAbi = 1;

struct MediaModule {
    int abi = kMediaModuleAbi;
    std::unique_ptr<Window> (*openWindow)(Engine&, const WindowConfig&, std::string*) = nullptr;
    std::unique_ptr<AudioDevice> (*openAudio)(const std::filesystem::path&, std::string*) = nullptr;
    std::optional<RgbaImage> (*decodeImage)(std::span<const uint8_t>, std::string*) = nullptr;
};

/// The loaded module (loaded on the first call), or nullptr and the reason. It is looked for
/// at $GALERUN_MEDIA_MODULE, then beside the running executable.
const MediaModule* LoadMediaModule(std::string* error);

}  // namespace engine

extern "C" const engine::MediaModule* galerun_media_module();
