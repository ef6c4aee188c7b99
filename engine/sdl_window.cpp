/*
 * Runs the SDL window, its renderer and its event queue for the engine. Open builds the parts in
 * order; BeginFrame empties the queue through HandleEvent into the engine's Input, turning y-down
 * positions into y-up canvas positions. Render builds a draw list and compares it with the one
 * last drawn, so it skips both drawing and presenting when nothing differs. The flag stale_ links
 * the two halves: window events set it and a drawn frame clears it.
 */
#include "engine/internal/sdl_window.h"

#include <SDL.h>

#include "engine/draw_list.h"
#include "engine/internal/sdl_renderer.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace engine {
namespace {

// Scancodes name physical positions, so the W, A, S, D block stays in place on other keyboard
// layouts. Keys not listed become Key::None, which HandleEvent still passes on to Input.
Key KeyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_A:
            return Key::A;
        case SDL_SCANCODE_D:
            return Key::D;
        case SDL_SCANCODE_W:
            return Key::W;
        case SDL_SCANCODE_S:
            return Key::S;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // a phone's back key
        case SDL_SCANCODE_F11:
            return Key::F11;
        case SDL_SCANCODE_GRAVE:
            return Key::Backquote;
        default:
            return Key::None;
    }
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(Engine& engine, const WindowConfig& config,
                                           std::string* error) {
    // Stores SDL's message while the half-built window still exists; the window's destructor makes
    // further SDL calls, and it runs after this.
    auto fail = [&](const char* what) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");
    // Made only once SDL_InitSubSystem has succeeded, because the destructor calls the matching
    // SDL_QuitSubSystem on each later failure.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->canvas_ = engine.ScreenSize();
    // SDL reads this hint when a texture is created, so it is set before the renderer exists; "1"
    // asks for linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.size.x, config.size.y,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return fail("the window cannot be created");
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, flags);
    // The software renderer is the fallback when no driver offers the wanted flags, and it is
    // asked for without vsync.
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) return fail("no renderer");
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    // From here on SDL scales the canvas to the output and maps mouse events back to it. With a
    // 1080 x 1920 canvas on a 540 x 960 output, everything is drawn at half size and a click in
    // the centre arrives as (540, 960).
    SDL_RenderSetLogicalSize(w->renderer_, w->canvas_.x, w->canvas_.y);
    w->draw_ = std::make_unique<SdlRenderer>(w->renderer_, w->canvas_, config.assetsFolder,
                                             config.fontFile);
    // Without a table at this point spritesConnected_ stays false, and the first Render does the
    // hand-over instead.
    if (const auto* sprites = engine.Content().GetAsset<SpriteTable>("sprites")) {
        w->draw_->SetSprites(sprites);
        w->spritesConnected_ = true;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(w->renderer_, &info);
    Log::Info("Window open: {0} x {1}, renderer {2}", config.size.x, config.size.y, info.name);
    return w;
}

// draw_ was built on renderer_, so it goes first, then the renderer, then the window. The null
// checks cover an Open that failed halfway.
SdlWindow::~SdlWindow() {
    draw_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::HandleEvent(Engine& engine, const SDL_Event& e) {
    Input& input = engine.GetInput();
    switch (e.type) {
        case SDL_QUIT:
            engine.Quit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                engine.SetFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                engine.SetFocus(false);
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_SHOWN ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED)
                stale_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            stale_ = true;
            break;
        // Mouse coordinates arrive already in canvas pixels (the renderer's logical size);
        // a single touch also arrives as the mouse, which makes it the primary pointer.
        case SDL_MOUSEBUTTONDOWN:
            // SDL counts y from the top, Input from the bottom: on a canvas 1920 high, a press at
            // y 100 becomes 1820.
            if (e.button.button == SDL_BUTTON_LEFT)
                input.PointerPress(
                    {static_cast<float>(e.button.x), static_cast<float>(canvas_.y - e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.PointerRelease(
                    {static_cast<float>(e.button.x), static_cast<float>(canvas_.y - e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            input.PointerMove(
                {static_cast<float>(e.motion.x), static_cast<float>(canvas_.y - e.motion.y)});
            break;
        // A touch at fractions (0.25, 0.25) of a 1080 x 1920 canvas becomes (270, 1440).
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives touches as fractions of the renderer's logical canvas, y down.
            const glm::vec2 p{e.tfinger.x * static_cast<float>(canvas_.x),
                              (1.0f - e.tfinger.y) * static_cast<float>(canvas_.y)};
            const int id = static_cast<int>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                input.TouchBegin(id, p);
            else if (e.type == SDL_FINGERMOTION)
                input.TouchMove(id, p);
            else
                input.TouchEnd(id, p);
            break;
        }
        case SDL_KEYDOWN:
            // A held key makes SDL send repeated key-downs; dropping them gives one KeyPress per
            // press and keeps F11 from flipping the mode back and forth.
            if (e.key.repeat) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) ToggleFullscreen();
            input.KeyPress(KeyOf(e.key.keysym.scancode));
            break;
        case SDL_KEYUP:
            input.KeyRelease(KeyOf(e.key.keysym.scancode));
            break;
        default:
            break;
    }
}

void SdlWindow::BeginFrame(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(engine, e);
}

void SdlWindow::ToggleFullscreen() {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this is true for
    // either kind of fullscreen.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::Render(Engine& engine) {
    if (!spritesConnected_) {
        draw_->SetSprites(engine.Content().GetAsset<SpriteTable>("sprites"));
        spritesConnected_ = true;
    }
    const auto* sprites = engine.Content().GetAsset<SpriteTable>("sprites");
    // An image can change while the draw list stays equal; the sum of the versions makes that
    // visible.
    unsigned images = 0;
    if (sprites) {
        for (const auto& s : sprites->sprites) images += s.imageVersion;
    }
    DrawList list = BuildDrawList(engine);
    // Nothing changed: the window keeps showing its last picture, at no cost.
    if (!stale_ && !screenshot_ && images == shownImages_ && list == shown_) return;
    draw_->Draw(list);
    shown_ = std::move(list);
    shownImages_ = images;
    stale_ = false;
    ++framesDrawn_;
    // The picture is read back before SDL_RenderPresent, because SDL treats the back buffer's
    // contents as invalid afterwards.
    if (screenshot_) {
        std::string error;
        if (draw_->SaveScreenshot(*screenshot_, &error))
            Log::Info("Screenshot written: {0}", screenshot_->string());
        else
            Log::Error("The screenshot {0} could not be written: {1}", screenshot_->string(),
                       error);
        screenshot_.reset();
        screenshotTaken_ = true;
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace engine
