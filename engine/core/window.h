#pragma once
// The window and the sound card as the game sees them. Both live in the media module
// (libgalerun_media.so, built beside the game) with SDL2 and its companions; the first call
// here loads it, so a headless process never maps those libraries.
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace engine {

struct WindowConfig {
    std::string title = "Gale Run";
    glm::ivec2 size{540, 960};  ///< window pixels at start
    bool vsync = true;
    std::filesystem::path assetsFolder;
    std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

/// The real window: an engine system that reads the devices and draws each changed frame.
class Window : public EngineSystem {
public:
    /// Writes a PNG of the window after the next frame is drawn.
    virtual void RequestScreenshot(std::filesystem::path file) = 0;
    /// True once a requested screenshot has been written (or failed, with a log line).
    virtual bool ScreenshotDone() const = 0;
    /// Frames drawn and presented so far (frames whose picture did not change are not).
    virtual long FramesDrawn() const = 0;
    virtual void ToggleFullscreen() = 0;
};

/// Opens the window; nullptr and a reason when there is no display or no media module.
std::unique_ptr<Window> OpenWindow(Engine& engine, const WindowConfig& config, std::string* error);
/// Opens the default sound device; nullptr and a reason when there is none.
std::unique_ptr<AudioDevice> OpenAudioDevice(const std::filesystem::path& assetsFolder,
                                             std::string* error);

}  // namespace engine
