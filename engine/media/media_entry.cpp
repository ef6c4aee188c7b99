// The media module's one exported entry point: the SDL-backed window, sound card and image
// decoder behind the engine's own interfaces.
#include "engine/internal/media_module.h"
#include "engine/internal/sdl_audio.h"
#include "engine/internal/sdl_window.h"

extern "C" __attribute__((visibility("default"))) const engine::MediaModule*
galerun_media_module() {
    static const engine::MediaModule module{
        engine::kMediaModuleAbi,
        [](engine::Engine& e, const engine::WindowConfig& config,
           std::string* error) -> std::unique_ptr<engine::Window> {
            return engine::SdlWindow::Open(e, config, error);
        },
        [](const std::filesystem::path& assets,
           std::string* error) -> std::unique_ptr<engine::AudioDevice> {
            return engine::SdlAudioDevice::Open(assets, error);
        },
        [](std::span<const uint8_t> bytes, std::string* error) {
            return engine::SdlDecodeImage(bytes, error);
        }};
    return &module;
}
