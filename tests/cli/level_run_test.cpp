// Levels started from the command line, played to their end headless.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/files.h"
#include "platform/json.h"
#include "tests/support/scripted_run.h"

namespace {

// Coins the balance starts from on a new save; the win test adds the run's earnings to it, so it
// must follow the game's own starting amount.
constexpr int kStartingCoins = 250;

// GoogleTest builds a new fixture for each test, so `run` is shared only by the starts within one
// test; a second Run there continues from what the first one saved.
struct LevelRunTest : ::testing::Test {
    testing_support::ScriptedRun run;
    /// Runs the game headless with `args` and returns its state dump.
    platform::Json Run(const std::string& args, int expectedExit = 0) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; after a wrong exit code the state is still read.
        EXPECT_EQ(run.Headless(args), expectedExit) << run.Output();
        return run.State();
    }
};

TEST_F(LevelRunTest, TheBotWinsTheFirstLevelEarnsCoinsAndItsStarsAreKeptOverARestart) {
    const platform::Json j = Run("--level 0 --autoplay --seed 7 --seconds 30");
    EXPECT_EQ(j["gameResult"], "won") << j.dump(2);
    EXPECT_EQ(j["currScene"], "GameOver");
    EXPECT_EQ(j["level"], "0");
    EXPECT_EQ(j["currDeathCount"], 0);
    const platform::Json& last = j["lastRun"];
    ASSERT_TRUE(last.is_object()) << j.dump(2);
    EXPECT_EQ(last["won"], true);
    EXPECT_GE(last["score"].get<float>(), last["goal"].get<float>());
    EXPECT_GT(last["winBonus"].get<int>(), 0);
    // The run's coins already include the win bonus: with 40 coins of which 25 are bonus, the
    // balance must be 290, and 315 would mean the bonus was paid twice.
    EXPECT_EQ(j["coins"].get<int>(), kStartingCoins + last["coins"].get<int>())
        << "the run's pickups and its win bonus, once";
    EXPECT_GE(last["stars"].get<int>(), 1);
    EXPECT_EQ(j["levelStars"][0], last["stars"]) << "a first win's stars are the level's best";
    // The terminal follows the level and ends on its result.
    const std::string out = run.Output();
    EXPECT_NE(out.find("\nScore 1 of 19, health 3 of 3, clock 00:"), std::string::npos) << out;
    EXPECT_NE(out.find("Game over: You Won"), std::string::npos) << out;
    EXPECT_NE(out.find("Run ended: scene GameOver, app state Valid, "), std::string::npos) << out;
    EXPECT_NE(out.find(" spins, level 0 won\n"), std::string::npos) << out;

    // A restart in the same data folder reads the stars back from their save.
    const int stars = last["stars"].get<int>();
    // Without --level this start stays in the menu, so the stars can only come from the save, not
    // from another win.
    const platform::Json again = Run("--seed 7 --seconds 3");
    EXPECT_EQ(again["currScene"], "MainMenu") << again.dump(2);
    EXPECT_EQ(again["levelStars"][0], stars);
}

TEST_F(LevelRunTest, WithoutInputTheFirstLevelIsLostWhateverTheSeed) {
    for (int seed = 1; seed <= 6; ++seed) {
        const platform::Json j = Run("--level 0 --seed " + std::to_string(seed) + " --seconds 35");
        EXPECT_EQ(j["gameResult"], "lost") << "seed " << seed << ": " << j.dump(2);
        // Stays 1 although the six runs share one fixture, so the count begins again with each
        // start.
        EXPECT_EQ(j["currDeathCount"], 1);
        EXPECT_EQ(j["levelStars"][0], 0);
    }
}

TEST_F(LevelRunTest, APlayingLevelShowsItsStateAndEndlessModeRunsTheEndlessScene) {
    // Seven seconds end the run in mid-level, hence a null result.
    platform::Json j = Run("--level 0 --seed 3 --seconds 7");
    EXPECT_TRUE(j["gameResult"].is_null()) << j.dump(2);
    EXPECT_EQ(j["currScene"], "Level0");
    EXPECT_EQ(j["endlessMode"], false);
    EXPECT_EQ(j["scoreReq"], 19);
    EXPECT_EQ(j["health"], 3);
    EXPECT_EQ(j["scoreMultiplier"], 1);
    EXPECT_TRUE(j["score"].is_number());
    EXPECT_TRUE(j["spawnedCount"].is_number());
    const std::string clock = j["clock"];
    // The size and colon checks come first so that comparing text orders the times: "00:17" is
    // below "00:24", "01:05" is not.
    EXPECT_TRUE(clock.size() == 5 && clock[2] == ':' && clock < "00:24") << clock;

    j = Run("--level endless --seed 3 --seconds 6");
    EXPECT_EQ(j["currScene"], "GameScene") << j.dump(2);
    EXPECT_EQ(j["endlessMode"], true);
}

TEST_F(LevelRunTest, TheItemButtonsUseTheirItemsOncePerCooldown) {
    run.Script(R"([ { "do": "waitScene", "scene": "Level0" },
      { "at": 2.5, "do": "tap", "target": "Level0/Canvas/Inventory/ItemButtonShield" },
      { "at": 2.7, "do": "tap", "target": "Level0/Canvas/Inventory/ItemButtonMagnet" },
      { "at": 2.9, "do": "tap", "target": "Level0/Canvas/Inventory/ItemButtonDoubleScore" },
      { "at": 3.1, "do": "tap", "target": "Level0/Canvas/Inventory/ItemButtonShield" } ])");
    const platform::Json j = Run("--level 0 --seed 3 --seconds 6");
    std::map<std::string, int> owned;
    // Keyed by id, so the order of the list does not matter; an item missing from it reads as 0.
    for (const auto& item : j["inventory"]) owned[item["id"]] = item["quantity"];
    // The taps at 2.5 and 3.1 are 0.6 apart; had both counted, none would be left.
    EXPECT_EQ(owned["shield"], 1) << "the second tap came inside the shield's cooldown";
    EXPECT_EQ(owned["magnet"], 0);
    EXPECT_EQ(owned["doubleScore"], 1);
    EXPECT_EQ(j["shieldCharges"], 1) << j.dump(2);
    EXPECT_GT(j["magnetSeconds"].get<float>(), 0.0f);
    EXPECT_EQ(j["scoreMultiplier"], 2);
}

TEST_F(LevelRunTest, AnUnknownLevelIsAUsageError) {
    // Calls Headless directly, since a refused start is judged by its exit code and output alone.
    EXPECT_EQ(run.Headless("--seconds 1 --level 99"), 2) << run.Output();
    EXPECT_NE(run.Output().find("--level 99: there is no such level"), std::string::npos)
        << run.Output();
}

}  // namespace
