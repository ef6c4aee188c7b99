// The spin wheel as a player meets it: the game started from the command line, the menu's
// wheel button and the spin button tapped by an input script, the result read from the state
// dump; the TVL jackpot claimed at the partner stand-in; and in the real window, pictures of
// the wheel at rest, of a reward and of the jackpot dialog.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/json.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Screenshot;

// No test here writes a save, so these must equal the balances the game gives a new player. Change
// them together with those defaults.
constexpr int kStartingCoins = 250;
constexpr int kStartingSpins = 5;

// Opens the wheel from the menu and, unless `spin` is false, spins it once; then `more`.
std::string Script(bool spin, const std::string& more = {}) {
    // The JSON array is left open here and closed in the return. Each added fragment, `more`
    // included, must therefore begin with a comma and must not close the array.
    std::string s = R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 30 },
      { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/Buttons/WheelButton" },
      { "do": "waitScene", "scene": "SpinWheel", "timeout": 30 })";
    if (spin) s += R"(, { "at": 0.5, "do": "tap", "target": "SpinWheel/Canvas/SpinButton" })";
    return s + more + " ]";
}

// With seed 3 the wheel rests on the gift slice. The jackpot dialog opens once the pool's
// balance is in; the player logs in from it (the companion app links the phone) and claims.
constexpr int kJackpotSeed = 3;
// The dialog lives inside the SpinWheel scene and is not a scene of its own, so ClaimSteps()
// cannot wait for it by scene name and goes by times instead.
constexpr const char* kJackpotDialog = "SpinWheel/Canvas/TVLJackpot/TVLDisplay";
std::string ClaimSteps() {
    // All these times count from the frame SpinWheel was found, as the spin's 0.5 does. The first
    // tap at 9.5 thus leaves nine seconds for the wheel to stop and the dialog to open. The order
    // is fixed: the claim button is under the LoggedIn panel, so login and its popup come first.
    const std::string d = kJackpotDialog;
    return R"(, { "at": 9.5, "do": "tap", "target": ")" + d + R"(/Panel/LoggedOut/LoginButton" },
      { "at": 12.5, "do": "tap", "target": ")" +
           d + R"(/LoggedInPopup/Panel/OkButton" },
      { "at": 13.5, "do": "tap", "target": ")" +
           d + R"(/Panel/LoggedIn/ClaimButton" },
      { "at": 16, "do": "quit" })";
}

struct WheelE2eTest : ::testing::Test {
    testing_support::ScriptedRun run;
    /// The shipped server tables with the TVL jackpot certain.
    fs::path TVLJackpotTables() {
        platform::Json tables = platform::Json::parse(
            *platform::ReadFile(fs::path(GALERUN_ASSETS_DIR) / "server" / "tables.json"));
        tables["tvlWheel"]["tvl"]["chance"] = 1;
        tables["tvlWheel"]["coins"]["chance"] = 0;
        const fs::path file = run.Dir() / "tables.json";
        std::ofstream(file) << tables.dump();
        return file;
    }
};

TEST_F(WheelE2eTest, ASpinFromTheMenuPaysTheSlicesRewardIntoTheBalances) {
    run.Script(Script(true));
    ASSERT_EQ(run.Headless("--seed 7 --seconds 16"), 0) << run.Output();
    const platform::Json j = run.State();
    EXPECT_EQ(j["currScene"], "SpinWheel") << j.dump(2);
    EXPECT_EQ(j["spinsThisSession"], 1);
    EXPECT_EQ(j["wheelSpinning"], false);
    const platform::Json& reward = j["lastWheelReward"];
    ASSERT_TRUE(reward.is_object()) << j.dump(2);
    const std::string key = reward["key"];
    const int value = reward["value"];
    EXPECT_EQ(j["coins"], kStartingCoins + (key == "Coins" ? value : 0)) << reward.dump();
    EXPECT_EQ(j["spins"], kStartingSpins - 1 + (key == "spins" ? value : 0)) << reward.dump();
}

TEST_F(WheelE2eTest, TheTVLJackpotIsClaimedAtThePartnerStandIn) {
    run.Script(Script(true, ClaimSteps()));
    // In real time: the companion links on a thread of its own while the game goes on, and a
    // fast run's frames reach the logged-in popup's button before the link is done.
    ASSERT_EQ(run.Headless("--seed " + std::to_string(kJackpotSeed) + " --seconds 40 " +
                               "--server-tables " + TVLJackpotTables().string(),
                           testing_support::Pacing::RealTime),
              0)
        << run.Output();
    const platform::Json j = run.State();
    const std::string output = run.Output();
    const platform::Json& reward = j["lastWheelReward"];
    ASSERT_TRUE(reward.is_object()) << j.dump(2);
    EXPECT_EQ(reward["type"], "tvl");
    const int won = reward["value"];
    EXPECT_GE(won, 10);  // the shipped row: 10 to 50
    EXPECT_LE(won, 50);
    EXPECT_NE(output.find(fmt::format("SpinTVL: Giving {0} + 0 = {0}", won)), std::string::npos)
        << output;
    ASSERT_TRUE(j["partnerRequests"].is_array());
    EXPECT_EQ(j["partnerRequests"].back(),
              (platform::Json{{"method", "POST"}, {"path", "/endpoints/reward"}}));
    EXPECT_EQ(j["player"]["dailyWheelClaimed"], won);
    EXPECT_EQ(j["player"]["savedTVL"], 0);
    EXPECT_EQ(j["player"]["claimedAccrued"], true);
}

// The window at 540 x 960 shows the canvas at half size; the wheel's centre is near (270, 447).
TEST_F(WheelE2eTest, TheWindowShowsTheWheelAtRestAndThenAReward) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    auto shoot = [&](bool spin, double at, const std::string& name,
                     const std::string& flags = "--seed 7") {
        const fs::path png = fs::path(GALERUN_SHOTS_DIR) / name;
        fs::create_directories(png.parent_path());
        testing_support::ScriptedRun shot(name);
        shot.Script(Script(spin));
        EXPECT_EQ(
            shot.InWindow(flags + " --seconds " + std::to_string(at + 0.5) + " --screenshot " +
                          png.string() + " --screenshot-at " + std::to_string(at)),
            0)
            << shot.Output();
        return png;
    };
    const Screenshot rest(shoot(false, 6, "wheel_rest.png"));
    ASSERT_TRUE(rest.Loaded()) << IMG_GetError();
    const SDL_Rect wheel{60, 237, 420, 420};
    EXPECT_GT(rest.Count(wheel, 0xFFD23F, 40), 2000) << "the yellow slice";
    EXPECT_GT(rest.Count(wheel, 0x4A90D9, 40), 2000) << "the blue slices";
    EXPECT_GT(rest.Count(wheel, 0x1D3557, 40), 1500) << "the dark rim";
    EXPECT_GT(rest.Count({250, 180, 40, 50}, 0xE63946, 60), 150) << "the red pointer";
    EXPECT_GT(rest.Count({160, 760, 220, 80}, 0x3DBE5A, 40), 4000) << "the green Spin button";

    const Screenshot reward(shoot(true, 14, "wheel_reward.png"));
    ASSERT_TRUE(reward.Loaded()) << IMG_GetError();
    EXPECT_GT(reward.Count({40, 650, 460, 40}, 0xFFFFFF, 20), 10000) << "the reward panel";
    EXPECT_GT(reward.Count({180, 665, 180, 45}, 0x1D3557, 50), 300) << "its dark header";
    EXPECT_GT(reward.Count(wheel, 0xFFD23F, 40), 2000) << "the wheel stays in view";

    const Screenshot jackpot(shoot(true, 14, "wheel_jackpot.png",
                                   "--seed " + std::to_string(kJackpotSeed) + " --server-tables " +
                                       TVLJackpotTables().string()));
    ASSERT_TRUE(jackpot.Loaded()) << IMG_GetError();
    EXPECT_GT(jackpot.Count({60, 230, 420, 60}, 0xFFFFFF, 20), 8000) << "the dialog's panel";
    EXPECT_GT(jackpot.Count({180, 410, 180, 80}, 0x6C3FC5, 40), 1000) << "the amount in TVL purple";
    EXPECT_GT(jackpot.Count({150, 610, 240, 40}, 0x3DBE5A, 40), 4000) << "the green login button";
}

}  // namespace
