// The window's devices with SDL's dummy video driver (no display needed): mouse and keys reach
// the engine's input through the letterbox, focus reaches components, closing quits cleanly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "engine/content/reflect.h"
#include "engine/core/sprite.h"
#include "engine/internal/sdl_window.h"
#include "engine/media/image_decode.h"
#include "engine/tweens/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_window.h"
#include "tests/support/test_world.h"

namespace {

// One list shared by the Watcher and the tests, so it keeps the order of the callbacks as well as
// their number. It outlives each test, which is why the WindowTest constructor clears it.
std::vector<std::string> g_calls;

class Watcher : public engine::Component {
public:
    // Reached by name: the Play button's onClick names the object Canvas and the call
    // Watcher.Note, which the fixture registers.
    void Note() { g_calls.push_back("click"); }
    void OnApplicationFocus(bool focus) override { g_calls.push_back(focus ? "focus" : "blur"); }
    void OnApplicationQuit() override { g_calls.push_back("quit"); }
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        g_calls.clear();
        engine::RegisterComponent<Watcher>(world.GetEngine().GetRegistry(), "Watcher")
            .Method("Note", &Watcher::Note);
        world.AddScene(
            "Menu",
            R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "Watcher" } ],
            "children": [ { "name": "Play", "rect": { "anchor": [0.25, 0.25], "size": [200, 200] }, "components": [
                { "type": "Image" }, { "type": "Button", "onClick": [ { "target": "Canvas", "call": "Watcher.Note" } ] } ] },
              { "name": "Title", "components": [ { "type": "Text", "text": "Gale Run" } ] } ] } ] })");
        world.LoadScene("Menu");
        opened.emplace(world);
        window = opened->Get();
        openError = opened->Error();
    }
    // Window pixels: the 540 x 960 window shows the 1080 x 1920 canvas at half size.
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = 1;
        SDL_PushEvent(&e);
    }
    static void KeyEvent(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }

    testing_support::TestWorld world;
    std::optional<testing_support::TestWindow> opened;
    engine::SdlWindow* window = nullptr;
    std::string openError;
};

TEST_F(WindowTest, MouseTapsAButtonThroughTheLetterbox) {
    ASSERT_TRUE(window) << openError;
    // The button spans canvas x 170..370, y 380..580 (y up): window (135, 720) is inside it.
    Mouse(SDL_MOUSEBUTTONDOWN, 135, 720);
    world.Step();
    // The window is half the canvas size and its y runs down: x is 135 * 2 = 270 and y is (960 -
    // 720) * 2 = 480. One window pixel is two canvas pixels, hence the tolerance of 2.
    const glm::vec2 p = world.GetEngine().GetInput().MousePosition();
    EXPECT_NEAR(p.x, 270, 2);
    EXPECT_NEAR(p.y, 480, 2);
    EXPECT_TRUE(world.GetEngine().GetInput().GetMouseButtonDown(0));
    Mouse(SDL_MOUSEBUTTONUP, 135, 720);
    world.Step();
    // The exact list means that one press and release give one click, and that opening the window
    // told the Watcher of no focus change.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"click"}));
}

TEST_F(WindowTest, FingersBecomeTouchesWithPhases) {
    ASSERT_TRUE(window) << openError;
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    // SDL gives finger places as fractions of the window with y down, so this is x 0.25 * 1080 =
    // 270 and y (1 - 0.75) * 1920 = 480, the spot the mouse test uses.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    SDL_PushEvent(&e);
    world.Step();
    engine::Input& input = world.GetEngine().GetInput();
    // Touches are asked for by index, not by finger id: finger 3, the only one down, is touch 0.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_NEAR(input.GetTouch(0).position.x, 270, 1);
    EXPECT_NEAR(input.GetTouch(0).position.y, 480, 1);
    // The same struct is pushed again with a new type and x. Its fingerId stays 3, so the event
    // belongs to the touch already at index 0, which goes from x 270 to 0.5 * 1080 = 540.
    e.type = SDL_FINGERMOTION;
    e.tfinger.x = 0.5f;
    SDL_PushEvent(&e);
    world.Step();
    EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Moved);
    // A step without a finger event: a touch held still must turn Stationary, not go on reporting
    // Moved.
    world.Step();
    EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Stationary);
    e.type = SDL_FINGERUP;
    SDL_PushEvent(&e);
    world.Step();
    // The lifted finger stays in the list for one frame as Ended and is gone a step later, so code
    // that reads touches each frame can see the release.
    EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Ended);
    world.Step();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(WindowTest, ArrowKeysAndLettersDriveTheHorizontalAxisAndEscapeIsBack) {
    ASSERT_TRUE(window) << openError;
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    world.Step();
    EXPECT_EQ(world.GetEngine().GetInput().GetAxisRaw("Horizontal"), -1.0f);
    // A's release and the arrow's press are queued together and handled in one step. The axis must
    // go straight from -1 to 1, with nothing left over from A.
    KeyEvent(SDL_KEYUP, SDL_SCANCODE_A);
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    world.Step();
    EXPECT_EQ(world.GetEngine().GetInput().GetAxisRaw("Horizontal"), 1.0f);
    // The right arrow is still held here, and Escape must be reported as back alongside it.
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    world.Step();
    EXPECT_TRUE(world.GetEngine().GetInput().BackPressed());
}

TEST_F(WindowTest, FocusReachesComponentsAndClosingQuitsCleanly) {
    ASSERT_TRUE(window) << openError;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    world.Step();
    // Losing focus shows in two places: this flag of the engine, and the component callback that
    // logs "blur", checked at the end.
    EXPECT_FALSE(world.GetEngine().HasFocus());
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    world.Step();
    EXPECT_FALSE(world.GetEngine().IsRunning());
    // Order and count both matter: "blur" once, then "quit" once, with no focus call between them.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"blur", "quit"}));
}

TEST_F(WindowTest, DrawsOnlyWhenThePictureChanges) {
    ASSERT_TRUE(window) << openError;
    // These steps let the scene settle. The count after them is the baseline, and the later checks
    // look only at differences from it, so the number of frames spent on the start does not
    // matter.
    world.Step(3);
    const long drawn = window->FramesDrawn();
    EXPECT_GE(drawn, 1);
    world.Step(5);
    EXPECT_EQ(window->FramesDrawn(), drawn) << "an idle screen is not drawn again";
    // Setting the text must be enough to cause a new frame, without any call to the window, and
    // one change costs one frame.
    world.GetEngine()
        .Scenes()
        .GetSceneByName("Menu")
        ->Find("Canvas/Title")
        ->GetComponent<engine::Text>()
        ->SetText("Gale Run!");
    world.Step();
    EXPECT_EQ(window->FramesDrawn(), drawn + 1);
    // A move of less than half a window pixel (one canvas pixel here) shows nothing new.
    engine::SceneObject& play =
        *world.GetEngine().Scenes().GetSceneByName("Menu")->Find("Canvas/Play");
    // Moves the button from wherever it is now, so that repeated calls add up, then runs one
    // frame.
    auto move = [&](float dx) {
        engine::TweenSystem::SetPosition(
            play, engine::TweenSystem::PositionOf(play) + glm::vec3(dx, 0, 0));
        world.Step();
    };
    // In window pixels this is 0.3, under the half pixel. The next move brings the total to 0.6
    // and must draw, which works only if the place is compared with the one last drawn: compared
    // with the previous frame it would be 0.3 again and be skipped.
    move(0.6f);
    EXPECT_EQ(window->FramesDrawn(), drawn + 1);
    move(0.6f);  // now 1.2 canvas pixels from where it was drawn
    EXPECT_EQ(window->FramesDrawn(), drawn + 2);
    // The window uncovered after being hidden must show its picture again.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    // Two steps but one more frame: the event asks for a single redraw, and the second step is
    // idle again.
    world.Step(2);
    EXPECT_EQ(window->FramesDrawn(), drawn + 3);
}

// At rest the window builds no draw list at all; a write of any kind after a rest, even a lone
// direct write to a field with nothing else written that frame, still reaches the screen, and
// the screen then rests again.
TEST_F(WindowTest, AtRestNothingIsBuiltAndAnyWriteAfterARestIsShown) {
    ASSERT_TRUE(window) << openError;
    engine::Scene& menu = *world.GetEngine().Scenes().GetSceneByName("Menu");
    engine::SceneObject& play = *menu.Find("Canvas/Play");
    auto* title = menu.Find("Canvas/Title")->GetComponent<engine::Text>();
    auto* image = play.GetComponent<engine::Image>();
    auto* button = play.GetComponent<engine::Button>();
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"a text's characters", [&] { title->text = "Gale Run!"; }},
        {"a text's colour",
         [&] {
             title->color = {1, 0, 0, 1};
         }},
        {"an image's colour",
         [&] {
             image->color = {0, 1, 0, 1};
         }},
        {"an image's fill",
         [&] {
             image->fillMethod = engine::FillMethod::Horizontal;
             image->fillAmount = 0.5f;
         }},
        {"a button made inert", [&] { button->interactable = false; }},
        {"a rectangle", [&] { play.Rect().offset.x += 40; }},
        {"a turn",
         [&] {
             play.GetTransform().SetEulerAngles({0, 0, 30});
         }},
        {"an object hidden", [&] { play.SetActive(false); }},
        {"an object shown", [&] { play.SetActive(true); }},
        {"a component disabled", [&] { title->SetEnabled(false); }},
    };
    world.Step(3);
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        const long built = window->DrawListsBuilt();
        world.Step(3);
        EXPECT_EQ(window->DrawListsBuilt(), built) << "a screen at rest is not walked again";
        write();
        world.Step();
        EXPECT_EQ(window->DrawListsBuilt(), built + 1);
        EXPECT_EQ(window->Shown(), engine::BuildDrawList(world.GetEngine()));
    }
    EXPECT_TRUE(engine::VisibleTexts(window->Shown()).empty()) << "the title is disabled";
}

TEST_F(WindowTest, ScreenshotIsWritten) {
    ASSERT_TRUE(window) << openError;
    const testing_support::Screenshot shot = opened->Shoot();
    EXPECT_TRUE(window->ScreenshotDone());
    EXPECT_TRUE(shot.Loaded());
}

}  // namespace

namespace {

// Image-file sprites: a 4 x 2 red picture kept at its aspect inside a square leaves bands above
// and below it; an unreadable file is an error and falls back to the plain shape.
TEST(WindowSpriteFileTest, ImageFileKeepsItsAspect) {
    const testing_support::TempFolder folder;
    const std::filesystem::path& root = folder.Path();
    std::filesystem::create_directories(root / "images");
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(red, (root / "images/red.png").string().c_str()), 0);
    SDL_FreeSurface(red);

    testing_support::TestWorld world;
    world.AddAsset(
        "sprites",
        R"({ "type": "SpriteTable", "sprites": [ { "id": "red", "file": "images/red.png" },
                                                                     { "id": "broken", "file": "images/none.png" } ] })");
    world.AddScene(
        "Pics",
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Red", "rect": { "anchor": [0.5, 0.5], "size": [400, 400] }, "components": [
            { "type": "Image", "sprite": "red", "preserveAspect": true } ] },
        { "name": "Broken", "rect": { "anchor": [0.5, 0.1], "size": [100, 100] }, "components": [
            { "type": "Image", "sprite": "broken", "color": "#00FF00" } ] } ] } ] })");
    world.LoadScene("Pics");
    engine::WindowConfig config;
    config.assetsFolder = root;
    testing_support::TestWindow window(world, config);
    ASSERT_TRUE(window.Get()) << window.Error();
    world.ExpectError("The sprite broken cannot load images/none.png: Couldn't open " +
                      (root / "images/none.png").string());
    const testing_support::Screenshot image = window.Shoot();
    ASSERT_TRUE(image.Loaded());
    auto at = [&](int x, int y) {
        const testing_support::Rgb c = image.At(x, y);
        return std::vector<int>{c.r, c.g, c.b};
    };
    // Window pixels (half the canvas): the square spans 170..370 across and 380..580 down.
    EXPECT_EQ(at(270, 480), (std::vector<int>{255, 0, 0}));  // the picture, 200 x 100
    EXPECT_NE(at(270, 400), (std::vector<int>{255, 0, 0}));  // the band above it
    EXPECT_EQ(at(270, 864), (std::vector<int>{0, 255, 0}));  // the fallback quad, tinted
}

}  // namespace

namespace {

// The stream buffer iterators copy raw bytes and skip no white space, which image data needs. A
// file that cannot be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A downloaded ad image: bytes decoded without any window, then shown by the sprite it is given
// to.
TEST(ImageBytesTest, PngAndJpegBytesDecodeAndShowThroughTheirSprite) {
    const std::filesystem::path dir =
        testing::TempDir() + "image_bytes-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(blue, (dir / "ad.png").string().c_str()), 0);
    ASSERT_EQ(IMG_SaveJPG(blue, (dir / "ad.jpg").string().c_str(), 95), 0);
    SDL_FreeSurface(blue);
    std::optional<engine::RgbaImage> png;
    for (const char* name : {"ad.png", "ad.jpg"}) {
        std::string error;
        auto image = engine::DecodeImage(FileBytes(dir / name), &error);
        ASSERT_TRUE(image) << name << ": " << error;
        EXPECT_EQ(image->width, 16) << name;
        EXPECT_EQ(image->height, 8) << name;
        EXPECT_GT(image->pixels[2], 240) << name;  // blue
        EXPECT_LT(image->pixels[0], 16) << name;
        if (!png) png = std::move(image);
    }
    std::string error;
    const std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(engine::DecodeImage(junk, &error));
    EXPECT_FALSE(error.empty());

    testing_support::TestWorld world;
    world.AddAsset("sprites", R"({ "type": "SpriteTable", "sprites": [ { "id": "adImage" } ] })");
    world.AddScene(
        "Ad",
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Ad", "rect": { "size": [400, 200] }, "components": [ { "type": "Image", "sprite": "adImage" } ] } ] } ] })");
    world.LoadScene("Ad");
    testing_support::TestWindow window(world);
    ASSERT_TRUE(window.Get()) << window.Error();
    world.Step();  // drawn once as a plain quad, then the image arrives
    world.GetEngine().Content().GetAsset<engine::SpriteTable>("sprites")->SetImage("adImage",
                                                                                   std::move(*png));
    const testing_support::Screenshot image = window.Shoot();
    ASSERT_TRUE(image.Loaded());
    const testing_support::Rgb p = image.At(270, 480);
    EXPECT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{0, 0, 255}));
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// What the window draws from a turned item and from a text with an outline.
class WindowPixelsTest : public ::testing::Test {
protected:
    void Open(std::string_view scene, const engine::WindowConfig& config = {}) {
        world.AddScene("Pixels", scene);
        world.LoadScene("Pixels");
        opened.emplace(world, config);
        window = opened->Get();
        ASSERT_TRUE(window) << opened->Error();
    }
    // A screenshot taken at the next frame.
    void Capture() {
        image.emplace(opened->Shoot());
        ASSERT_TRUE(image->Loaded());
    }
    void Shoot(std::string_view scene) {
        Open(scene);
        if (window) Capture();
    }
    // Pixels of a colour in a box of window pixels (y down).
    int Count(SDL_Rect box, int r, int g, int b) const {
        return image->Count(box, testing_support::Rgb{r, g, b}, 39);
    }
    testing_support::TestWorld world;
    std::optional<testing_support::TestWindow> opened;
    engine::SdlWindow* window = nullptr;
    std::optional<testing_support::Screenshot> image;
};

// The window draws only the part of a masked item inside its mask.
TEST_F(WindowPixelsTest, MaskClipsWhatTheWindowDraws) {
    Shoot(
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Mask", "rect": { "size": [200, 200] }, "components": [ { "type": "RectMask" } ], "children": [
            { "name": "Wide", "rect": { "size": [1000, 100] }, "components": [ { "type": "Image", "color": "#00FF00" } ] } ] } ] } ] })");
    auto green = [&](int x, int y) {
        const testing_support::Rgb p = image->At(x, y);
        return p.g > 200 && p.r < 50;
    };
    // Window pixels are half the canvas: the mask spans x 220..320, the bar y 455..505.
    EXPECT_TRUE(green(270, 480));
    EXPECT_TRUE(green(225, 480));
    EXPECT_FALSE(green(210, 480));
    EXPECT_FALSE(green(100, 480));
}

// Frames that move one item draw only the part around its old and new place over the kept
// picture: the item shows at its new place, leaves no trail and the rest stays as it was.
TEST_F(WindowPixelsTest, PartRedrawnAfterAMoveLeavesNoTrail) {
    Open(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Back", "rect": { "stretch": true }, "components": [ { "type": "Image" } ] },
        { "name": "Box", "rect": { "anchor": [0.25, 0.5], "size": [100, 100] }, "components": [
            { "type": "Image", "color": "#FF0000" } ] },
        { "name": "Other", "rect": { "anchor": [0.75, 0.25], "size": [100, 100] }, "components": [
            { "type": "Image", "color": "#00FF00" } ] } ] } ] })");
    ASSERT_TRUE(window);
    world.Step();
    const long drawn = window->FramesDrawn();
    engine::SceneObject& box =
        *world.GetEngine().Scenes().GetSceneByName("Pixels")->Find("Canvas/Box");
    for (int i = 0; i < 2; ++i) {  // the first keeps the picture, the second draws a part of it
        // 150 canvas pixels are 75 in the window, more than the box's width of 50. Its three
        // places therefore do not overlap, and each old one can be checked for leftovers.
        engine::TweenSystem::SetPosition(
            box, engine::TweenSystem::PositionOf(box) + glm::vec3(150, 0, 0));
        world.Step();
    }
    EXPECT_EQ(window->FramesDrawn(), drawn + 2);
    // Capture runs one more step. As that step draws nothing, the file shows the picture put
    // together by the partial redraw, not a fresh full one.
    Capture();
    EXPECT_EQ(window->FramesDrawn(), drawn + 2)
        << "a screenshot of an unchanged frame draws nothing";
    // Window pixels: the box went from (135, 480) by (210, 480) to (285, 480); the other sits
    // at (405, 720).
    EXPECT_EQ(Count({280, 475, 10, 10}, 255, 0, 0), 100);
    // Back has no colour set and draws white, so full white boxes at the start and at the halfway
    // place show that the background came back where the box had been.
    EXPECT_EQ(Count({130, 475, 10, 10}, 255, 255, 255), 100);
    EXPECT_EQ(Count({205, 475, 10, 10}, 255, 255, 255), 100);
    EXPECT_EQ(Count({400, 715, 10, 10}, 0, 255, 0), 100);
}

TEST_F(WindowPixelsTest, TurnedBarIsDrawnTurned) {
    // 600 x 40 canvas pixels, turned upright: in the half-size window 20 wide and 300 tall.
    Shoot(
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Bar", "rect": { "size": [600, 40] }, "rotation": [0, 0, 90], "components": [
            { "type": "Image", "color": "#FF0000" } ] } ] } ] })");
    // The upright bar spans window x 260 to 280 and y 330 to 630, so this box sits near its top
    // end, far outside the 20 rows an unturned bar would fill.
    EXPECT_GT(Count({265, 340, 10, 10}, 255, 0, 0), 90);  // above the centre: the bar
    // Unturned, the bar would span x 120 to 420 and y 470 to 490, and this box would be red.
    EXPECT_EQ(Count({380, 475, 10, 10}, 255, 0, 0), 0);   // where the unturned bar would be
}

TEST_F(WindowPixelsTest, OutlineRingsTheGlyphs) {
    Shoot(
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Back", "rect": { "stretch": true }, "components": [ { "type": "Image" } ] },
        { "name": "Outlined", "rect": { "anchor": [0.5, 0.3], "size": [1000, 160] }, "components": [
            { "type": "Text", "text": "Go", "fontSize": 120, "bold": true, "color": "#000000",
              "outlineWidth": 8, "outlineColor": "#FF0000" } ] },
        { "name": "Plain", "rect": { "anchor": [0.5, 0.1], "size": [1000, 160] }, "components": [
            { "type": "Text", "text": "Go", "fontSize": 120, "bold": true, "color": "#000000" } ] } ] } ] })");
    // Anchor 0.3 centres the text at window y 960 - 288 = 672. The limit is 200 of the box's 8400
    // pixels, which leaves room for the shape of the font.
    EXPECT_GT(Count({200, 630, 140, 60}, 255, 0, 0), 200);  // the red outline
    EXPECT_GT(Count({200, 630, 140, 60}, 0, 0, 0), 200);    // over the glyphs, not instead
    // The same text without an outline, centred at y 864: no red here shows that the red above
    // comes from the outline alone.
    EXPECT_EQ(Count({200, 820, 140, 60}, 255, 0, 0), 0);
    EXPECT_GT(Count({200, 820, 140, 60}, 0, 0, 0), 200);
}

}  // namespace

namespace {

// A 64-pixel SVG frame with a 16-pixel red border, drawn 600 x 200 canvas pixels: sliced, its
// border keeps 16 pixels (8 in the half-size window); stretched, it would be 150 wide.
TEST_F(WindowPixelsTest, SlicedSvgKeepsItsBorderAtAnySize) {
    const std::filesystem::path root =
        testing::TempDir() + "sliced_art-" + std::to_string(::getpid());
    std::filesystem::create_directories(root / "art");
    std::ofstream(root / "art/frame.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
        << R"(<rect width="32" height="32" fill="#FF0000"/>)"
        << R"(<rect x="8" y="8" width="16" height="16" fill="#FFFFFF"/></svg>)";
    world.AddAsset("sprites", R"({ "type": "SpriteTable", "sprites": [
        { "id": "frame", "file": "art/frame.svg", "pixels": [64, 64], "slice": [16, 16, 16, 16] },
        { "id": "stretched", "file": "art/frame.svg", "pixels": [64, 64] } ] })");
    engine::WindowConfig config;
    config.assetsFolder = root;
    Open(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Sliced", "rect": { "anchor": [0.5, 0.75], "size": [600, 200] }, "components": [ { "type": "Image", "sprite": "frame" } ] },
        { "name": "Stretched", "rect": { "anchor": [0.5, 0.25], "size": [600, 200] }, "components": [ { "type": "Image", "sprite": "stretched" } ] } ] } ] })",
         config);
    Capture();
    // Both span window x 120..420; the sliced one y 190..290, the stretched one y 670..770.
    EXPECT_GT(Count({122, 238, 4, 4}, 255, 0, 0), 12);      // its border
    EXPECT_GT(Count({134, 238, 4, 4}, 255, 255, 255), 12);  // already the middle
    EXPECT_GT(Count({134, 718, 4, 4}, 255, 0, 0), 12);      // the stretched border is wide
    std::filesystem::remove_all(root);
}

}  // namespace
