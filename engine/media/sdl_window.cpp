/*
 * Opens one SDL window with its renderer, turns SDL events into engine input and shows the
 * engine's draw list. Open builds everything or returns null; from then on BeginFrame empties the
 * event queue into HandleEvent, and Render draws what differs from the last picture shown. The two
 * meet in stale_: events that may cost the window its picture set it, and Render answers with a
 * full redraw. Screenshots are only requested through the engine's callback and are written by a
 * later Render. The engine's y points up, so SDL positions are flipped by the canvas height.
 */
#include "engine/internal/sdl_window.h"

#include <SDL.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/draw_list.h"
#include "engine/core/sprite.h"
#include "engine/internal/screen_change.h"
#include "engine/internal/sdl_renderer.h"
#include "engine/log.h"

namespace engine {
namespace {

// Scancodes name places on the keyboard, not letters, so A, D, W and S stay together on any
// layout. Keys not listed become Key::None, which HandleEvent still passes on to Input.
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

// The texts of a drawn frame with their boxes in canvas pixels, y down as in the picture.
std::string TextsOf(const DrawList& list, glm::ivec2 canvas) {
    // Created as an array so that a frame without texts writes [] and not null; the ordered type
    // keeps the keys as inserted.
    nlohmann::ordered_json texts = nlohmann::ordered_json::array();
    for (const DrawItem& item : list) {
        if (item.kind != DrawItem::Kind::Text || item.text.empty()) continue;
        const ScreenRect box = item.Bounds();
        // On a canvas 600 high, a box whose upper edge is at y 120 is written with y 480, its
        // distance from the top.
        texts.push_back({{"text", item.text},
                         {"box", {box.min.x, canvas.y - box.Max().y, box.size.x, box.size.y}},
                         {"color", {item.color.r, item.color.g, item.color.b, item.color.a}},
                         {"fontPixels", item.fontPixels},
                         {"bold", item.bold}});
    }
    return nlohmann::ordered_json{{"canvas", {canvas.x, canvas.y}}, {"texts", texts}}.dump(1) +
           "\n";
}

}  // namespace

// The engine must outlive the window, because the destructor calls back into it. error may be
// null.
std::unique_ptr<SdlWindow> SdlWindow::Open(Engine& engine, const WindowConfig& config,
                                           std::string* error) {
    // The SDL error is read before the half-built window is destroyed on return, so the clean-up
    // calls cannot replace its text.
    auto fail = [&](const char* what) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // This comes before the object exists: its destructor quits the same subsystems, and that must
    // happen only after a successful start.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->canvas_ = engine.ScreenSize();
    // SDL reads this hint when a texture is created, so it has to be set before any image is
    // loaded; "1" asks for linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.size.x, config.size.y,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return fail("the window cannot be created");
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, flags);
    // Without an accelerated renderer the window still opens with SDL's software one, which is
    // created without the vsync flag.
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) return fail("no renderer");
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    // SDL now scales the canvas to the window, keeping its proportions. HandleEvent depends on
    // this too: it is what turns mouse positions into canvas pixels.
    SDL_RenderSetLogicalSize(w->renderer_, w->canvas_.x, w->canvas_.y);
    w->draw_ = std::make_unique<SdlRenderer>(w->renderer_, w->canvas_, config.assetsFolder,
                                             config.fontFile);
    // The sprite table may not be there yet; the flag then stays false and the first Render makes
    // the connection.
    if (const auto* sprites = engine.Content().GetAsset<SpriteTable>("sprites")) {
        w->draw_->SetSprites(sprites);
        w->spritesConnected_ = true;
    }
    w->ReportDisplay(engine);
    // Set only once nothing can fail any more, so a failed Open leaves the engine's screenshot
    // taker alone.
    w->engine_ = &engine;
    // The callback holds a plain pointer, which the destructor must withdraw. True means only that
    // the request was taken; Render logs whether the file was written.
    engine.SetScreenshotTaker([raw = w.get()](const std::string& file, std::string*) {
        raw->RequestScreenshotWithTexts(file);
        return true;
    });
    SDL_RendererInfo info;
    SDL_GetRendererInfo(w->renderer_, &info);
    Log::Info("Window open: {0} x {1}, renderer {2}", config.size.x, config.size.y, info.name);
    return w;
}

void SdlWindow::ReportDisplay(Engine& engine) const {
    // Starting from the engine's present values means that whatever SDL cannot tell stays as it
    // was. The pixel size is the renderer's output, which can exceed the window's size on a
    // high-density display.
    DisplayInfo display = engine.Display();
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0)
        display.pixels = {w, h};
    // Some displays (a virtual one, say) know no density: the configured one stays.
    float dpi = 0;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index >= 0 && SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) == 0 && dpi > 0)
        display.dpi = dpi;
    engine.SetDisplay(display);
}

// The order matters: first the callback with its pointer to this window goes, then the drawing
// object that uses the renderer, then the renderer, then the window. The null checks serve an Open
// that stopped half way.
SdlWindow::~SdlWindow() {
    if (engine_) engine_->SetScreenshotTaker(nullptr);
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
                     e.window.event == SDL_WINDOWEVENT_RESTORED) {
                // The picture on screen may be lost or no longer fit, so comparing draw lists
                // would wrongly find nothing to do.
                stale_ = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ReportDisplay(engine);
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            stale_ = true;
            break;
        // Mouse coordinates arrive already in canvas pixels (the renderer's logical size);
        // a single touch also arrives as the mouse, which makes it the primary pointer.
        case SDL_MOUSEBUTTONDOWN:
            // On a canvas 600 high a click at SDL's y 50 reaches the engine as y 550.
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
        // On an 800 x 600 canvas a touch at 0.25, 0.1 becomes 200, 540.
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
            // Repeats of a held key are dropped, so Input sees one press per hold and a held F11
            // does not flip the window back and forth.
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

// Run before Render, so that a resize or an exposed window is redrawn in the same frame.
void SdlWindow::BeginFrame(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(engine, e);
}

void SdlWindow::ToggleFullscreen() {
    // SDL's desktop fullscreen flag contains the bit of plain fullscreen, so either kind counts as
    // full here. The redraw needs no call: the change of size comes back as a window event.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::Render(Engine& engine) {
    if (!spritesConnected_) {
        draw_->SetSprites(engine.Content().GetAsset<SpriteTable>("sprites"));
        spritesConnected_ = true;
    }
    const auto* sprites = engine.Content().GetAsset<SpriteTable>("sprites");
    unsigned images = 0;
    if (sprites) {
        // One sum stands for all images: when a version goes up the sum changes, and the whole
        // canvas is drawn again even if the draw list is the same.
        for (const auto& s : sprites->sprites) images += s.imageVersion;
    }
    // Nothing the screen is made from was written: it keeps showing its picture, and no draw
    // list is built or compared.
    const ScreenInputs inputs = ScreenInputsOf(engine);
    // A waiting screenshot passes this test even on an unchanged screen, since the request is
    // served further down.
    if (!stale_ && !screenshot_ && images == shownImages_ && builtFrom_ == inputs) return;
    builtFrom_ = inputs;
    ++listsBuilt_;
    DrawList list = BuildDrawList(engine);
    // Only what moved by half a window pixel or more, or changed otherwise, is drawn again; a
    // screen at rest keeps showing its last picture at no cost.
    const bool whole = stale_ || images != shownImages_;
    // The tolerance is in canvas pixels: at a PixelScale of 2, half a window pixel is 0.25.
    const ScreenChange change =
        whole ? ScreenChange{true, true, {}}
              : CompareScreens(shown_, list, glm::vec2(canvas_), 0.5f / draw_->PixelScale());
    if (change.any) {
        draw_->Draw(list, change.whole ? nullptr : &change.regions);
        // shown_ is replaced only when something was drawn. Slow movement therefore adds up
        // against the last drawn picture: steps of 0.1 pixel stay unseen at first but are drawn
        // once their total reaches the tolerance.
        shown_ = std::move(list);
        shownImages_ = images;
        stale_ = false;
        ++framesDrawn_;
    } else if (!screenshot_) {
        // Nothing was drawn, so nothing is presented and the window keeps its picture.
        return;
    } else if (!draw_->ShowAgain()) {
        // The older list is used on purpose, so that the image agrees with the texts written from
        // shown_ below.
        draw_->Draw(shown_);  // a screenshot of what the window shows
    }
    // Saving comes before the present, after which SDL no longer promises what the back buffer
    // holds.
    if (screenshot_) {
        std::string error;
        if (draw_->SaveScreenshot(*screenshot_, &error)) {
            Log::Info("Screenshot written: {0}", screenshot_->string());
            // The extension is added to the full name: shot.png gets shot.png.texts.json beside
            // it.
            const std::filesystem::path texts = screenshot_->string() + ".texts.json";
            if (screenshotTexts_ && !(std::ofstream(texts) << TextsOf(shown_, canvas_)))
                Log::Error("The screenshot's texts {0} could not be written", texts.string());
        } else
            Log::Error("The screenshot {0} could not be written: {1}", screenshot_->string(),
                       error);
        // The request is used up whether or not the file was written, so a bad path is not tried
        // again every frame.
        screenshot_.reset();
        screenshotTaken_ = true;
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace engine
