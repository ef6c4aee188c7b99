// scripts/screenshots: every screen and popup walked in the real window under a virtual
// display, one picture each. Each picture must show its screen's title: the text is among
// those the window drew for that frame, and the picture holds the text's ink, in its colour,
// where it was drawn. A few screens must also show texts that something drawn over them hid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/screenshot.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;

struct Screen {
    const char* file;
    std::vector<std::string> titles;          ///< any one of them
    std::vector<std::string> alsoShown = {};  ///< each of them
};

// Checks one text of a picture; empty when it shows, else what is wrong.
std::string CheckShown(const fs::path& png, const std::string& wanted) {
    std::ifstream in(png.string() + ".texts.json");
    if (!in) return "no texts beside " + png.string();
    const auto drawn =
        nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    if (drawn.is_discarded()) return "unreadable texts beside " + png.string();
    const testing_support::Screenshot picture(png);
    if (!picture.Loaded()) return std::string("unreadable picture: ") + IMG_GetError();
    const double scale = picture.Width() / drawn["canvas"][0].get<double>();
    std::string why = "\"" + wanted + "\" was not drawn";
    for (const auto& text : drawn["texts"]) {
        if (text["text"] != wanted) continue;
        const auto& b = text["box"];
        const SDL_Rect box{static_cast<int>(b[0].get<double>() * scale),
                           static_cast<int>(b[1].get<double>() * scale),
                           static_cast<int>(b[2].get<double>() * scale) + 1,
                           static_cast<int>(b[3].get<double>() * scale) + 1};
        const testing_support::Rgb colour{
            static_cast<int>(text["color"][0].get<double>() * 255 + 0.5),
            static_cast<int>(text["color"][1].get<double>() * 255 + 0.5),
            static_cast<int>(text["color"][2].get<double>() * 255 + 0.5)};
        const int ink = testing_support::InkOf(
            wanted, static_cast<int>(text["fontPixels"].get<double>() * scale),
            text.value("bold", false));
        const int shown = picture.Count(box, colour, 40);
        // Half the glyphs' ink at least: an outline or a shadow may cover the rest.
        if (ink > 0 && shown >= ink / 2) {
            why.clear();
            break;
        }
        why = "\"" + wanted + "\" drawn, but only " + std::to_string(shown) + " of " +
              std::to_string(ink) + " ink pixels show in its box";
    }
    return why;
}

TEST(ScreenshotsTest, EveryScreenIsPicturedWithItsTitle) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    const fs::path dir =
        fs::temp_directory_path() / ("galerun_e2e_screens_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string command = std::string("GALERUN=") + GALERUN_EXE + " " + GALERUN_SOURCE_DIR +
                                "/scripts/screenshots " + dir.string() + " > " + dir.string() +
                                ".log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << dir << ".log";

    const Screen screens[] = {
        {"menu", {"Gale Run"}},
        {"settings", {"Settings"}},
        {"debug_panel", {"Debug Panel"}},
        {"rating", {"Enjoying Gale Run?"}},
        {"message", {"Is balance above: False 5000"}},
        // A locked level's name over its lock's shade.
        {"level_select", {"Meadow"}, {"Dandelion Drift"}},
        {"store", {"Store"}},
        {"store_confirm", {"A spark that rides the updraft."}},
        {"exit", {"Leaving so soon?"}},
        {"wheel", {"Lucky Wheel"}},
        {"partner", {"Tavlo Prepaid Rewards"}},
        // Linked with nothing saved: the panel says so instead of leaving a gap.
        {"partner_linked", {"Tavlo Prepaid Rewards"}, {"No unclaimed Prepaid Rewards yet"}},
        {"daily_reward", {"Daily Reward"}},
        {"level", {"First Breeze"}},
        {"no_ads", {"No more ads?"}},
        {"coin_boost", {"Coin Boost"}},
        {"game_over", {"You Lost", "You Won"}},
        {"continue", {"Continue?"}},
        {"no_connection", {"No Connection"}},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.file);
        const fs::path png = dir / (std::string(s.file) + ".png");
        ASSERT_TRUE(fs::exists(png)) << png;
        std::string why;
        for (const std::string& title : s.titles) {
            why = CheckShown(png, title);
            if (why.empty()) break;
        }
        EXPECT_EQ(why, "");
        for (const std::string& text : s.alsoShown) EXPECT_EQ(CheckShown(png, text), "");
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
