// The end screens end to end: the real game driven by input scripts that tap by scene path.
// Headless: a level lost, a paid retry won, the next level, back to the menu; an endless run
// lost, its countdown running out and the best score in highscore.sav; after it, play again and
// the menu's Play. In the window: what the game-over and continue screens look like.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/run_game.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ScriptedRun;

TEST(EndScreensFlowTest, ALevelEndedThenRetriedForCoinsThenTheNextLevelAndBackToTheMenu) {
    // Whatever the bot makes of level 8, its end screen offers the paid retry and the next level.
    ScriptedRun run;
    run.Script(R"([
        { "do": "waitScene", "scene": "GameOver", "timeout": 300 },
        { "at": 1.0, "do": "tap", "target": "GameOver/Canvas/Panel/RetryButton" },
        { "do": "waitScene", "scene": "Level8" },
        { "at": 2.0, "do": "waitScene", "scene": "GameOver", "timeout": 300 },
        { "at": 1.0, "do": "tap", "target": "GameOver/Canvas/Panel/NextLevelButton" },
        { "do": "waitScene", "scene": "Level9" },
        { "at": 0.5, "do": "tap", "target": "_PersistentScene/AdOverlay/Video/SkipButton" },
        { "at": 1.0, "do": "tap", "target": "RatingPopup/Canvas/Panel/LaterButton" },
        { "at": 2.0, "do": "waitScene", "scene": "GameOver", "timeout": 300 },
        { "at": 1.0, "do": "tap", "target": "GameOver/Canvas/Panel/MenuButton" },
        { "do": "waitScene", "scene": "MainMenu" },
        { "at": 1.0, "do": "quit" } ])");
    ASSERT_EQ(run.Headless("--level 8 --autoplay --seed 3 --seconds 400"), 0) << run.Dir();
    const std::string log = run.Log();
    const size_t first = log.find("Game over: You ");
    const size_t paid = log.find("Retry paid: 100 coins");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(paid, std::string::npos);
    const size_t second = log.find("Game over: You ", paid);
    ASSERT_NE(second, std::string::npos) << "the retried level ended";
    EXPECT_LT(first, paid);
    const nlohmann::json state = run.State();
    EXPECT_EQ(state["currScene"], "MainMenu");
    EXPECT_EQ(state["loadedScenes"], (nlohmann::json{"_PersistentScene", "MainMenu"}))
        << "no end screen, level or popup left under the menu";
    EXPECT_EQ(state["level"], "9");
    EXPECT_EQ(state["backStack"], nlohmann::json::array());
    EXPECT_TRUE(state["endScreen"].is_null());
    // The next level's interstitial, skipped by the player; no banner on the menu.
    EXPECT_EQ(state["adsShown"],
              (nlohmann::json::array({{{"placement", "interstatial"}, {"result", "skipped"}}})));
    EXPECT_EQ(state["bannerVisible"], false);
}

TEST(EndScreensFlowTest, AnEndlessRunLostCountsDownAndKeepsItsScoreAsTheBest) {
    ScriptedRun run;
    run.Script(R"([
        { "do": "waitScene", "scene": "Continue", "timeout": 300 },
        { "at": 6.5, "do": "quit" } ])");
    ASSERT_EQ(run.Headless("--level endless --seed 3 --seconds 400"), 0) << run.Dir();
    const nlohmann::json state = run.State();
    const nlohmann::json& screen = state["endScreen"];
    ASSERT_TRUE(screen.is_object()) << state.dump();
    EXPECT_EQ(screen["screen"], "Continue");
    EXPECT_EQ(screen["panel"], "gameOver") << "the countdown ran out";
    EXPECT_EQ(screen["countdown"], "00");
    EXPECT_EQ(screen["bestHeader"], "NEW Best");
    ASSERT_TRUE(state["highscore"].is_number());
    const int best = state["highscore"].get<int>();
    EXPECT_GT(best, 0);
    EXPECT_EQ(screen["score"], std::to_string(best));
    EXPECT_EQ(state["score"], 0) << "the score is reset once the countdown ran out";

    const auto saved = testing_support::RunGameExecutable(
        GALERUN_EXE, "--decrypt-save " + (run.Data() / "highscore.sav").string());
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    EXPECT_EQ(saved.output, std::to_string(best) + "\n");
}

TEST(EndScreensFlowTest, AfterAnEndlessRunPlayAgainReplaysItAndTheMenusPlayPlaysTheLevels) {
    // The second "Continue" shows the replay was endless too; the menu then starts level 0.
    ScriptedRun run;
    run.Script(R"([
        { "do": "waitScene", "scene": "Continue", "timeout": 300 },
        { "at": 6.5, "do": "tap", "target": "Continue/Canvas/GameOverPanel/PlayAgainButton" },
        { "at": 9.5, "do": "waitScene", "scene": "Continue", "timeout": 300 },
        { "at": 6.5, "do": "tap", "target": "Continue/Canvas/GameOverPanel/MenuButton" },
        { "do": "waitScene", "scene": "MainMenu" },
        { "at": 1.0, "do": "tap", "target": "MainMenu/Canvas/PlayButton" },
        { "do": "waitScene", "scene": "Level0" },
        { "at": 0.5, "do": "quit" } ])");
    ASSERT_EQ(run.Headless("--level endless --seed 3 --seconds 800"), 0) << run.Dir();
    const nlohmann::json state = run.State();
    EXPECT_EQ(state["currScene"], "Level0") << state.dump();
    EXPECT_EQ(state["endlessMode"], false);
    EXPECT_EQ(state["currDeathCount"], 2) << "both endless runs ended on the continue screen";
}

// Pixels of a window screenshot near a colour, in a box; -1 without a picture.
int CountNear(const fs::path& png, SDL_Rect box, testing_support::Rgb colour, int tolerance = 24) {
    const testing_support::Screenshot shot(png);
    return shot.Loaded() ? shot.Count(box, colour, tolerance) : -1;
}

TEST(EndScreensWindowTest, TheGameOverScreenAfterALostLevel) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    // Level 0 without input is lost by its clock at 35 s of game time.
    ScriptedRun run;
    const fs::path png = run.Dir() / "gameover.png";
    ASSERT_EQ(run.InWindow("--level 0 --seed 2 --seconds 41 --screenshot " + png.string() +
                           " --screenshot-at 40"),
              0)
        << run.Dir();
    EXPECT_EQ(run.State()["currScene"], "GameOver");
    // The orange paid retry and the blue retry by video inside the white panel; the sad face
    // on the run's card. (The native ad card sits between the run's card and the panel; the
    // banner below the panel.)
    EXPECT_GT(CountNear(png, {100, 615, 340, 40}, {0xFF, 0x9F, 0x1C}, 30), 2000) << png;
    EXPECT_GT(CountNear(png, {100, 698, 340, 40}, {0x4A, 0x90, 0xD9}, 30), 2000) << png;
    EXPECT_GT(CountNear(png, {70, 180, 70, 70}, {0xA8, 0xC8, 0xE8}, 40), 1500) << png;
    // The native ad's downloaded picture (its yellow sun) and the bottom banner's orange badge.
    EXPECT_GT(CountNear(png, {400, 360, 60, 60}, {0xFF, 0xD1, 0x40}, 30), 800) << png;
    EXPECT_GT(CountNear(png, {44, 910, 38, 24}, {0xFF, 0x9F, 0x1C}, 30), 400) << png;
}

TEST(EndScreensWindowTest, TheContinueScreenAfterItsCountdownRanOut) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    ScriptedRun run;
    const fs::path png = run.Dir() / "continue.png";
    // Kept to the wall clock: the countdown drawn here runs on real seconds in the window.
    ASSERT_EQ(run.InWindow("--level endless --seed 3 --seconds 46 --screenshot " + png.string() +
                               " --screenshot-at 45",
                           testing_support::Pacing::RealTime),
              0)
        << run.Dir();
    const nlohmann::json state = run.State();
    ASSERT_TRUE(state["endScreen"].is_object()) << state.dump();
    EXPECT_EQ(state["endScreen"]["panel"], "gameOver");
    // The panel's green doubling offer and the orange "play again".
    EXPECT_GT(CountNear(png, {100, 640, 340, 50}, {0x3D, 0xBE, 0x5A}, 30), 2000) << png;
    EXPECT_GT(CountNear(png, {80, 775, 170, 40}, {0xFF, 0x9F, 0x1C}, 30), 1000) << png;
}

}  // namespace
