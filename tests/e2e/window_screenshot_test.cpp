// The real window under a virtual display: the game runs the demo scene, writes a screenshot
// at a game second, and the picture shows the scene's colours and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "platform/json.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InkOf;
using testing_support::Near;
using testing_support::Screenshot;

TEST(WindowScreenshotTest, DemoSceneShowsItsTextsAndColours) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    testing_support::ScriptedRun run;
    const fs::path png = run.Dir() / "shot.png";
    // The demo scene alone, in place of the boot scene and its screens.
    run.Config({{"bootScene", "Demo"}, {"assetsFolder", GALERUN_ASSETS_DIR}});
    ASSERT_EQ(
        run.InWindow("--seconds 2 --screenshot " + png.string() + " --screenshot-at 1.5 --seed 7"),
        0)
        << run.Output();

    Screenshot shot(png);
    ASSERT_TRUE(shot.Loaded()) << IMG_GetError();
    ASSERT_EQ(shot.Width(), 540);
    ASSERT_EQ(shot.Height(), 960);
    // The sky, the loading bar's fill and its track, the Play button's green, the ground.
    EXPECT_TRUE(Near(shot.At(10, 10), {0x7E, 0xC8, 0xE3}));
    EXPECT_TRUE(Near(shot.At(90, 240), {0xFF, 0xD2, 0x3F}));
    EXPECT_TRUE(Near(shot.At(450, 240), {0x50, 0x80, 0xA1}, 30));
    EXPECT_TRUE(Near(shot.At(170, 749), {0x3D, 0xBE, 0x5A}));
    EXPECT_TRUE(Near(shot.At(270, 890), {0x6A, 0x99, 0x4E}));
    // The button is SVG art drawn at load time: a dark outline along its lower edge and a light
    // gloss on its upper left, around the green face.
    EXPECT_GT(shot.Count({260, 770, 20, 16}, {0x22, 0x68, 0x32}, 24), 0) << "the dark lower edge";
    EXPECT_GT(shot.Count({160, 720, 90, 20}, {0x8B, 0xD8, 0x9C}, 30), 0) << "the gloss";
    // The spin timer's ring, filled 65% clockwise from the top: the right is filled, the upper left
    // is not.
    EXPECT_TRUE(Near(shot.At(480, 365), {0xFF, 0x9F, 0x1C}));
    EXPECT_TRUE(Near(shot.At(430, 342), {0x7E, 0xC8, 0xE3}));
    // The title: white ink in its box, about as much as the font draws for "Gale Run" at that size.
    const int ink = InkOf("Gale Run", 60);
    ASSERT_GT(ink, 0);
    const int shown = shot.Count({20, 54, 500, 85}, {255, 255, 255}, 30);
    EXPECT_GT(shown, ink * 7 / 10);
    EXPECT_LT(shown, ink * 13 / 10);
    // "Play" on the button, in white.
    EXPECT_GT(shot.Count({210, 715, 120, 70}, {255, 255, 255}, 30), InkOf("Play", 36) / 2);
}

// The game as it boots: server time and version gate against the built-in stand-in, the
// loading screen, then the main menu with its title on the sky.
TEST(WindowScreenshotTest, TheBootEndsInTheMainMenu) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    testing_support::ScriptedRun run;
    const fs::path png = run.Dir() / "menu.png";
    ASSERT_EQ(run.InWindow("--seconds 3.5 --screenshot " + png.string() + " --screenshot-at 3"), 0)
        << run.Output();
    Screenshot shot(png);
    ASSERT_TRUE(shot.Loaded()) << IMG_GetError();
    EXPECT_TRUE(Near(shot.At(10, 10), {0x5E, 0xC4, 0xF0})) << "the top of the menu's sky";
    const int ink = InkOf("Gale Run", 60);
    ASSERT_GT(ink, 0);
    const int shown = shot.Count({20, 100, 500, 90}, {255, 255, 255}, 30);
    EXPECT_GT(shown, ink * 7 / 10) << "the title in white";
    EXPECT_LT(shown, ink * 13 / 10);
    // The window came through the media module, which brought SDL with it.
    const auto libraries = run.State()["mappedLibraries"];
    auto mapped = [&](const std::string& prefix) {
        return std::any_of(libraries.begin(), libraries.end(), [&](const auto& l) {
            return l.template get<std::string>().rfind(prefix, 0) == 0;
        });
    };
    EXPECT_TRUE(mapped("libgalerun_media.so")) << libraries;
    EXPECT_TRUE(mapped("libSDL2-2.0.so")) << libraries;
}

}  // namespace
