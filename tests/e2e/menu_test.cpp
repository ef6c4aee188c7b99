// The menu and the store as a player meets them: the game started from the command line and
// driven by input scripts. A skin bought in the store is worn in the next level; a player
// linked to the partner stand-in breaks the piggy bank and claims the daily reward, and the
// stand-in's ledger shows both payments. In the real window, pictures of the menu and the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "devservices/companion_app.h"
#include "devservices/partner_service.h"
#include "game/foundations/crypto.h"
#include "game/foundations/json_record.h"
#include "game/foundations/player_save.h"
#include "platform/files.h"
#include "platform/json.h"
#include "tests/support/running_partner.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;

// The flows go to and from the menu often enough to earn an interstitial, which would cover
// the buttons they tap; they are not about ads.
Json NoInterstitials() {
    // Each level doubles its braces so that nlohmann builds an object; a single {"fill", false}
    // would become a two-element array. The placement key must keep this spelling, the one the
    // game's own state reports under adsShown.
    return {{"simulation", {{"placements", {{"interstatial", {{"fill", false}}}}}}}};
}

// Gives each test its own ScriptedRun, with interstitials turned off before the body starts. A
// test sets up the player and script first, then runs the game, and reads the state and log after
// it has exited.
struct MenuE2eTest : ::testing::Test {
    testing_support::ScriptedRun run;
    void SetUp() override { run.Config({{"ads", NoInterstitials()}}); }
    /// A returning player with these balances.
    void WritePlayer(int coins, int gems) {
        // Fields not set here keep the defaults of PlayerSave. Gems go into premium, the name the
        // state dump also uses for them.
        game::PlayerSave record;
        record.coins = coins;
        record.premium = gems;
        record.spins = 5;
        // Written as JSON text and then encrypted, the form in which the save is read back. Binary
        // mode keeps the encrypted bytes unchanged, and the temporary stream closes at the end of
        // the statement, so the file is complete before the game starts.
        std::ofstream(run.Data() / "playerData.sav", std::ios::binary)
            << game::Crypto::EncryptStringToBytes(game::json_record::ToText(record));
    }
};

// "at" counts from the last waitScene.
const char* kBuyEmber = R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 60 },
  { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/Buttons/StoreButton" },
  { "do": "waitScene", "scene": "Store", "timeout": 30 },
  { "at": 0.5, "do": "tap", "target": "Store/Canvas/RowsView/Rows/ember" },
  { "at": 1.0, "do": "tap", "target": "Store/Canvas/Confirm/Panel/BuyButton" },
  { "at": 1.5, "do": "tap", "target": "Store/Canvas/BackButton" },
  { "do": "waitScene", "scene": "MainMenu", "timeout": 30 },
  { "at": 1.0, "do": "tap", "target": "MainMenu/Canvas/PlayButton" },
  { "do": "waitScene", "scene": "Level0", "timeout": 30 },
  { "at": 1.0, "do": "quit" } ])";

TEST_F(MenuE2eTest, ASkinBoughtInTheStoreIsWornInTheNextLevel) {
    // The skin costs 500 coins, so 600 pays for it and leaves the 100 checked below.
    WritePlayer(600, 10);
    run.Script(kBuyEmber);
    ASSERT_EQ(run.Headless("--seconds 60"), 0) << run.Dir();
    const Json state = run.State();
    // Stops here if there is no state to read, since looking up a key in a Json that is not an
    // object throws.
    ASSERT_TRUE(state.is_object()) << run.Dir();
    EXPECT_EQ(state["currScene"], "Level0");
    EXPECT_EQ(state["coins"], 100) << "charged 500";
    EXPECT_EQ(state["equipped"], "ember");
    // Being equipped is the saved choice; the worn model shows that the choice reached the level.
    EXPECT_EQ(state["wornModel"], "PlayerEmber");
    // Searches the whole inventory, so neither other items nor their order matter.
    bool owned = false;
    for (const Json& item : state["inventory"]) owned = owned || item["id"] == "ember";
    EXPECT_TRUE(owned) << state["inventory"].dump();
}

// Links through the Tavlo screen, breaks the bank, and back at the menu claims the daily offer.
const char* kBankAndDaily = R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 60 },
  { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/PartnerButton" },
  { "do": "waitScene", "scene": "TVLLogin", "timeout": 30 },
  { "at": 0.5, "do": "tap", "target": "TVLLogin/Canvas/Panel/LoginButton" },
  { "do": "waitScene", "scene": "MessagePopup", "timeout": 30 },
  { "at": 0.5, "do": "tap", "target": "MessagePopup/Canvas/Panel/CloseButton" },
  { "at": 1.0, "do": "tap", "target": "TVLLogin/Canvas/BackButton" },
  { "at": 1.5, "do": "tap", "target": "MainMenu/Canvas/Buttons/StoreButton" },
  { "do": "waitScene", "scene": "Store", "timeout": 30 },
  { "at": 0.5, "do": "tap", "target": "Store/Canvas/PiggyBank/ClaimButton" },
  { "at": 3.0, "do": "tap", "target": "Store/Canvas/TvlReceived/Panel/OkButton" },
  { "at": 3.5, "do": "tap", "target": "Store/Canvas/BackButton" },
  { "do": "waitScene", "scene": "DailyLogin", "timeout": 30 },
  { "at": 1.5, "do": "tap", "target": "DailyLogin/Canvas/Panel/ClaimButton" },
  { "do": "waitScene", "scene": "MessagePopup", "timeout": 30 },
  { "at": 1.0, "do": "quit" } ])";

TEST_F(MenuE2eTest, ALinkedPlayerBreaksTheBankAndClaimsTheDailyRewardIntoThePartnersLedger) {
    // Breaking the bank takes 500 gems, so 600 leaves the 100 checked below.
    WritePlayer(250, 600);
    // Declared in the test body so that it keeps serving through the whole game run and can still
    // be asked for its ledger afterwards.
    testing_support::RunningPartner partner;
    // The companion's folder is the one handed to the game as sharedStorageRoot below; with two
    // different folders the game would not find the link.
    devservices::CompanionApp companion(
        {run.Dir() / "phone", partner.Get().BaseUrl(), partner.Get().AdminToken(), {}});
    std::string error;
    // Linked before the game starts, so the script's login tap does not race the companion and the
    // run needs no real-time pacing.
    const std::string account = companion.Link({}, &error);
    ASSERT_FALSE(account.empty()) << error;
    // Comes after the partner has started because its base URL is needed here. The ads part from
    // SetUp is passed again along with the rest.
    run.Config({{"partner",
                 {{"baseUrl", partner.Get().BaseUrl()},
                  {"key", testing_support::RunningPartner::kKey},
                  {"secret", testing_support::RunningPartner::Secret()},
                  {"appId", testing_support::RunningPartner::kAppId}}},
                {"sharedStorageRoot", (run.Dir() / "phone").string()},
                {"ads", NoInterstitials()}});

    run.Script(kBankAndDaily);
    ASSERT_EQ(run.Headless("--seconds 90"), 0) << run.Dir();
    const Json state = run.State();
    ASSERT_TRUE(state.is_object()) << run.Dir();
    EXPECT_EQ(state["loggedIn"], true);
    EXPECT_EQ(state["premium"], 100) << "the bank's 500 gems";
    EXPECT_EQ(state["claimedBank"], true);
    const Json ledger = partner.Ledger();
    // Must hold before the entries are indexed. They are expected in the order the script claims
    // them: 25 for the bank, then 5 for the day.
    ASSERT_EQ(ledger.size(), 2u) << ledger.dump();
    EXPECT_EQ(ledger[0]["reward"], 25) << "the bank";
    EXPECT_EQ(ledger[1]["reward"], 5) << "the day's reward, the server's amount";
    for (const Json& entry : ledger) EXPECT_EQ(entry["user_id"], account);
    // The game's own log must name the same two amounts as the ledger.
    const std::string log = run.Log();
    EXPECT_NE(log.find("Logged buyTokens amount 25"), std::string::npos);
    EXPECT_NE(log.find("Logged claimDailyTokens amount 5"), std::string::npos);
}

// The window at 540 x 960 shows the canvas at half size.
TEST_F(MenuE2eTest, TheWindowShowsTheMenuAndTheStore) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    // Each call is a separate run of the game. The picture is taken at 7 s and the run ends at 7.5
    // s without a quit step, so whatever the script opens has to be on screen by then.
    auto shoot = [&](const std::string& script, const std::string& name) {
        const fs::path png = fs::path(GALERUN_SHOTS_DIR) / name;
        fs::create_directories(png.parent_path());
        run.Script(script);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a path.
        EXPECT_EQ(
            run.InWindow("--seed 7 --seconds 7.5 --screenshot-at 7 --screenshot " + png.string()),
            0)
            << run.Dir();
        return png;
    };
    const testing_support::Screenshot menu(
        shoot(R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 30 } ])", "menu.png"));
    ASSERT_TRUE(menu.Loaded());
    // Boxes are x, y, width and height in window pixels. This one holds 280 x 70 = 19600, so just
    // under a third must be near the green, which leaves room for the label and rounded corners.
    EXPECT_GT(menu.Count({130, 540, 280, 70}, 0x3DBE5A, 40), 6000) << "the green Play button";
    EXPECT_GT(menu.Count({90, 20, 360, 45}, 0x1D3557, 40), 3000) << "the currency pills";
    // Looks at the left part of the pills' box, with a wider tolerance and a low count because the
    // icon is small.
    EXPECT_GT(menu.Count({90, 20, 130, 45}, 0xFFD23F, 60), 200) << "the coin icon";
    EXPECT_GT(menu.Count({320, 655, 40, 40}, 0xE63946, 50), 150) << "the store's badge";

    // The script does not wait for the store scene after its tap; the counts below show that it
    // opened.
    const testing_support::Screenshot store(shoot(R"([
        { "do": "waitScene", "scene": "MainMenu", "timeout": 30 },
        { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/Buttons/StoreButton" } ])",
                                                  "store.png"));
    ASSERT_TRUE(store.Loaded());
    EXPECT_GT(store.Count({40, 170, 460, 150}, 0xFFFFFF, 20), 20000) << "the piggy-bank panel";
    // This box lies inside the panel's box above, so the pig has to be drawn on the panel.
    EXPECT_GT(store.Count({60, 210, 100, 75}, 0xF4A6C0, 60), 1000) << "the pig";
    EXPECT_GT(store.Count({50, 410, 440, 440}, 0xFFFFFF, 20), 50000) << "the rows";
    EXPECT_GT(store.Count({160, 20, 360, 45}, 0x1D3557, 40), 3000) << "the currency pills";
}

}  // namespace
