#pragma once
// The real window: an SDL2 window and renderer as an engine system. It feeds the engine's
// input from the mouse, touches and keys, delivers focus changes, quits when closed, toggles
// fullscreen with F11 and draws a frame whenever what it shows changed: an idle screen costs
// little more than its frame's logic. The canvas (the engine's screen size, 1080 x 1920
// by default) is letterboxed into the resizable window.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/draw_list.h"
#include "engine/engine.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class SdlRenderer;

struct WindowConfig {
    std::string title = "Gale Run";
    glm::ivec2 size{540, 960};  ///< window pixels at start
    bool vsync = true;
    std::filesystem::path assetsFolder;
    std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class SdlWindow : public EngineSystem {
public:
    /// Opens the window; nullptr and a reason when there is no display.
    static std::unique_ptr<SdlWindow> Open(Engine& engine, const WindowConfig& config,
                                           std::string* error);
    ~SdlWindow() override;

    void BeginFrame(Engine& engine) override;
    void Render(Engine& engine) override;

    /// Writes a PNG of the window after the next frame is drawn; `withTexts` also writes the
    /// texts drawn in it, with their boxes, to FILE.texts.json (a check needs no OCR).
    void RequestScreenshot(std::filesystem::path file, bool withTexts = false) {
        screenshot_ = std::move(file);
        screenshotTexts_ = withTexts;
    }
    /// True once a requested screenshot has been written (or failed, with a log line).
    bool ScreenshotDone() const { return !screenshot_ && screenshotTaken_; }
    /// Frames drawn and presented so far (frames whose picture did not change are not).
    long FramesDrawn() const { return framesDrawn_; }
    void ToggleFullscreen();

private:
    SdlWindow() = default;
    void HandleEvent(Engine& engine, const SDL_Event& e);
    /// Tells the engine the window's pixel size and its display's density.
    void ReportDisplay(Engine& engine) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> draw_;
    glm::ivec2 canvas_{1080, 1920};
    std::optional<std::filesystem::path> screenshot_;
    bool screenshotTaken_ = false;
    bool screenshotTexts_ = false;
    Engine* engine_ = nullptr;  ///< whose script screenshots this window takes
    bool spritesConnected_ = false;
    DrawList shown_;            ///< what the window shows now
    unsigned shownImages_ = 0;  ///< the sprite table's image versions when it was drawn
    bool stale_ = true;         ///< the window lost its picture (shown, resized, exposed)
    long framesDrawn_ = 0;
};

}  // namespace engine
