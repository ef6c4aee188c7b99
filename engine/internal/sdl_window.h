#pragma once
// The real window: an SDL2 window and renderer as an engine system. It feeds the engine's
// input from the mouse, touches and keys, delivers focus changes, quits when closed, toggles
// fullscreen with F11 and draws a frame whenever what it shows changed: an idle screen costs
// little more than its frame's logic. The canvas (the engine's screen size, 1080 x 1920
// by default) is letterboxed into the resizable window.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "engine/core/window.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class SdlRenderer;

class SdlWindow : public Window {
public:
    /// Opens the window; nullptr and a reason when there is no display.
    static std::unique_ptr<SdlWindow> Open(Engine& engine, const WindowConfig& config,
                                           std::string* error);
    ~SdlWindow() override;

    void BeginFrame(Engine& engine) override;
    void Render(Engine& engine) override;

    void RequestScreenshot(std::filesystem::path file) override {
        screenshot_ = std::move(file);
        screenshotTexts_ = false;
    }
    bool ScreenshotDone() const override { return !screenshot_ && screenshotTaken_; }
    long FramesDrawn() const override { return framesDrawn_; }
    /// Draw lists built so far: none while the screen is at rest (for tests).
    long DrawListsBuilt() const { return listsBuilt_; }
    /// What the window shows now (for tests).
    const DrawList& Shown() const { return shown_; }
    void ToggleFullscreen() override;

private:
    SdlWindow() = default;
    void HandleEvent(Engine& engine, const SDL_Event& e);
    /// A screenshot that also writes the texts drawn in it, with their boxes, to
    /// FILE.texts.json, so a check needs no OCR (input scripts take these).
    void RequestScreenshotWithTexts(std::filesystem::path file) {
        screenshot_ = std::move(file);
        screenshotTexts_ = true;
    }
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
    std::optional<ScreenInputs> builtFrom_;  ///< what the last draw list was built from
    long framesDrawn_ = 0;
    long listsBuilt_ = 0;
};

/// Decodes PNG or JPEG bytes with SDL2_image (engine::DecodeImage reaches it through the
/// media module).
std::optional<RgbaImage> SdlDecodeImage(std::span<const uint8_t> bytes, std::string* error);

}  // namespace engine
