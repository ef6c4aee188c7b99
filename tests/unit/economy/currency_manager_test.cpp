/*
 * Drives the coin and premium balances of a booted game whose saves live in a temporary folder.
 * Changes go through UpdateCurrency, and the tests follow them to the manager's balance, the
 * in-memory record, the file on disk, the update event and the text a display draws.
 * CurrencyManager is a singleton, so each test boots a game first and fetches the instance
 * afterwards. Tests that restart the game or need another boot scene build their own GameRun
 * instead of using the fixture.
 */
#include "game/economy/currency_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/draw_list.h"
#include "engine/core/scene.h"
#include "game/economy/currency_display.h"
#include "game/economy/item_data.h"
#include "tests/unit/core/save_test_support.h"

namespace {

using game::CurrencyManager;
using game::CurrencyType;
using save_test::GameRun;
using save_test::TempDataFolder;

class CurrencyTest : public ::testing::Test {
protected:
    // The handler is connected after Boot, so notified_ starts at 0 whatever the boot itself
    // announces.
    void SetUp() override {
        run_.Boot();
        currency_ = CurrencyManager::Instance();
        onUpdated_ = currency_->UpdatedCurrency.Sink().Connect([this] { ++notified_; });
    }
    game::PlayerSave& Record() { return game::SaveManager::Instance()->PlayerSave(); }
    // Reads the file anew at each call, where Record() is the live object in memory. The result is
    // dereferenced unchecked, so playerData must already be on disk and readable.
    game::PlayerSave Stored() {
        return *game::SaveManager::LoadFile<game::PlayerSave>("playerData", false);
    }

    // Declaration order matters: run_ is built from folder_, and destruction runs backwards, so
    // the connection goes first, then the game, then the folder.
    TempDataFolder folder_;
    GameRun run_{folder_};
    CurrencyManager* currency_ = nullptr;
    engine::ScopedConnection onUpdated_;
    int notified_ = 0;
};

TEST_F(CurrencyTest, ANewInstallStartsWithTheStartingAmountsInBalancesAndRecord) {
    EXPECT_EQ(currency_->GetCurrency(CurrencyType::coins), 100);
    EXPECT_EQ(currency_->GetCurrency(CurrencyType::premium), 5);
    EXPECT_EQ(Stored().coins, 100);
    EXPECT_EQ(Stored().premium, 5);
}

TEST_F(CurrencyTest, TheMultiplierScalesGainsOnlyAndEveryChangeIsMirroredSavedAndAnnounced) {
    currency_->AddMultiplier(1);
    struct Step {
        CurrencyType type;
        int amount;
        int expected;
    };
    // The multiplier is now 1 + 1 = 2. Premium goes 5 + 3 × 2 = 11, and the last step adds nothing
    // to the 110 coins.
    const Step steps[] = {
        {CurrencyType::coins, 10, 120},   // gain of 10 at x2
        {CurrencyType::coins, -10, 110},  // a spend is never scaled
        {CurrencyType::premium, 3, 11},
        {CurrencyType::coins, 0, 110},
    };
    // AddMultiplier raises the same event, so the count restarts here to cover the four steps
    // alone, the zero-amount one included.
    notified_ = 0;
    for (const Step& s : steps) {
        currency_->UpdateCurrency(s.type, s.amount);
        EXPECT_EQ(currency_->GetCurrency(s.type), s.expected);
    }
    EXPECT_EQ(notified_, 4);
    EXPECT_EQ(Record().coins, 110);
    EXPECT_EQ(Record().premium, 11);
    EXPECT_EQ(Stored(), Record());
}

TEST_F(CurrencyTest, ABalanceStopsAtZeroAndAtTheTopOfItsRange) {
    notified_ = 0;
    // Spending more than the 100 held is not refused: the balance ends at 0 and one change is
    // announced. Whether a price can be met is a separate question, put to HasEnoughCurrency.
    currency_->UpdateCurrency(CurrencyType::coins, -999999);
    EXPECT_EQ(currency_->GetCurrency(CurrencyType::coins), 0);
    EXPECT_EQ(Stored().coins, 0);
    EXPECT_EQ(notified_, 1);
    EXPECT_FALSE(currency_->HasEnoughCurrency(CurrencyType::coins, 1));
    EXPECT_TRUE(currency_->HasEnoughCurrency(CurrencyType::coins, 0));

    // At x4 the gain is 2,000,000,000 × 4 = 8,000,000,000, too large for a 32-bit int, so the sum
    // has to be held at 2,147,483,647 instead of wrapping round.
    currency_->AddMultiplier(3);
    currency_->UpdateCurrency(CurrencyType::premium, 2000000000);
    EXPECT_EQ(currency_->GetCurrency(CurrencyType::premium), 2147483647);
}

TEST_F(CurrencyTest, TheMultiplierStaysBetweenOneAndItsMaximum) {
    EXPECT_EQ(currency_->CurrencyMultiplier(), 1);
    EXPECT_FALSE(currency_->ReachedMaxMult());
    for (int i = 0; i < 5; ++i) currency_->AddMultiplier(1);
    EXPECT_EQ(currency_->CurrencyMultiplier(), 4);
    EXPECT_TRUE(currency_->ReachedMaxMult());
    currency_->AddMultiplier(-2);
    EXPECT_EQ(currency_->CurrencyMultiplier(), 2);
    currency_->AddMultiplier(-5);  // never below 1: gains would shrink or vanish
    EXPECT_EQ(currency_->CurrencyMultiplier(), 1);
    currency_->ResetMultiplier();
    EXPECT_EQ(currency_->CurrencyMultiplier(), 1);
    // Five raises, two reductions and one reset make 8 events: a call announces itself even when a
    // limit leaves the value unchanged.
    EXPECT_EQ(notified_, 8);
}

TEST_F(CurrencyTest, LevelEarningsCountFromTheBaseline) {
    EXPECT_EQ(currency_->GetAccumulated(CurrencyType::coins), 0);  // no baseline yet
    // Takes the current balances as the baseline, so the 100 coins already held are not earnings.
    // Spending counts against them: 30 - 5 = 25.
    currency_->TrackLevelEarnings();
    EXPECT_EQ(currency_->GetAccumulated(CurrencyType::coins), 0);
    EXPECT_EQ(currency_->GetAccumulated(CurrencyType::premium), 0);
    currency_->UpdateCurrency(CurrencyType::coins, 30);
    currency_->UpdateCurrency(CurrencyType::coins, -5);
    EXPECT_EQ(currency_->GetAccumulated(CurrencyType::coins), 25);
}

TEST_F(CurrencyTest, CurrencyNamesAndCostStrings) {
    run_.World().ExpectError("Failed to parse string Coins to currency type");
    // Matching is by exact case: "Coins" matches nothing, logs the error and falls back to coins,
    // so the returned type alone cannot tell a match from the fallback.
    const std::pair<const char*, CurrencyType> names[] = {{"coins", CurrencyType::coins},
                                                          {"premium", CurrencyType::premium},
                                                          {"Gems", CurrencyType::premium},
                                                          {"Coins", CurrencyType::coins}};
    for (auto [text, type] : names) EXPECT_EQ(currency_->StringToCurrency(text), type) << text;
    EXPECT_TRUE(run_.World().LogCapture().Contains(
        engine::LogLevel::Error, "Failed to parse string Coins to currency type"));

    const game::ItemData gem("frost", "Frost", game::ItemType::asset, 1, 5, "premium", "");
    const game::ItemData coin("ember", "Ember", game::ItemType::asset, 1, 120, "Gems", "");
    EXPECT_EQ(gem.CostType(), CurrencyType::premium);
    EXPECT_EQ(currency_->MakeCostString(gem, true), "5 Gems");
    EXPECT_EQ(currency_->MakeCostString(gem, false), "5");
    EXPECT_EQ(currency_->MakeCostString(CurrencyType::coins, 120, true), "120 coins");
    EXPECT_EQ(coin.CostType(), CurrencyType::premium);
}

TEST(CurrencyIconTest, IconsComeFromTheGameManagersLookup) {
    TempDataFolder folder;
    GameRun run(folder, save_test::BootScene(save_test::kStartingItems, "default",
                                             save_test::kGateManagers));
    run.Boot();
    CurrencyManager* currency = CurrencyManager::Instance();
    EXPECT_EQ(currency->GetCurrencyIcon(CurrencyType::coins).name, "coin");
    EXPECT_EQ(currency->GetCurrencyIcon(CurrencyType::premium).name, "gem");
    EXPECT_EQ(currency->GetTVLIcon(true).name, "gift");
    EXPECT_EQ(currency->GetTVLIcon(false).name, "tavlo");
}

TEST(CurrencyRestartTest, BalancesSurviveARestartAndTheMultiplierDoesNot) {
    TempDataFolder folder;
    {
        // The inner scope ends the first run before the second is built on the same folder, so
        // values can pass between them only through the files.
        GameRun first(folder);
        first.Boot();
        CurrencyManager* currency = CurrencyManager::Instance();
        currency->UpdateCurrency(CurrencyType::coins, 7);
        // Leaves premium at 5 - 5 = 0. A load that took this 0 for a missing value would bring
        // back the starting 5.
        currency->UpdateCurrency(CurrencyType::premium, -5);
        currency->AddMultiplier(2);
    }
    GameRun second(folder);
    second.Boot();
    CurrencyManager* currency = CurrencyManager::Instance();
    EXPECT_EQ(currency->GetCurrency(CurrencyType::coins), 107);
    EXPECT_EQ(currency->GetCurrency(CurrencyType::premium), 0);
    EXPECT_EQ(currency->CurrencyMultiplier(), 1);
}

// What the player sees of a display: the icon, the balance and the multiplier label, drawn.
TEST(CurrencyDisplayTest, DrawsTheBalanceItsIconAndTheMultiplierWhileEnabled) {
    TempDataFolder folder;
    GameRun run(folder, save_test::BootScene(save_test::kStartingItems, "default",
                                             save_test::kGateManagers));
    run.Boot();
    // Builds the JSON of one display with its three children. {0} is the object's name, used in
    // the paths too, and {1} the extra fields; doubled braces are fmt's escape for a literal
    // brace.
    auto display = [](const char* name, const char* fields) {
        return fmt::format(
            R"({{ "name": "{0}", "components": [ {{ "type": "CurrencyDisplay", "currencyType": "coins",
                "icon": "Canvas/{0}/Icon", "currencyText": "Canvas/{0}/Amount",
                "multiplierText": "Canvas/{0}/Mult", {1} }} ],
              "children": [ {{ "name": "Icon", "components": [ {{ "type": "Image" }} ] }},
                            {{ "name": "Amount", "components": [ {{ "type": "Text" }} ] }},
                            {{ "name": "Mult", "components": [ {{ "type": "Text" }} ] }} ] }})",
            name, fields);
    };
    run.World().AddScene(
        "Hud", R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ],
        "children": [ )" +
                   display("Coins", R"("showCurrMultiplier": true)") + ", " +
                   display("Earned", R"("showLevelAccumulated": true)") + " ] } ] }");
    CurrencyManager* currency = CurrencyManager::Instance();
    currency->TrackLevelEarnings();
    run.World().LoadScene("Hud");
    // Builds a new draw list at each call, so it returns what would be drawn at that moment.
    auto texts = [&] {
        return engine::VisibleTexts(engine::BuildDrawList(run.World().GetEngine()));
    };
    const auto list = engine::BuildDrawList(run.World().GetEngine());
    const engine::DrawItem* icon = engine::FindDrawItem(list, "Canvas/Coins/Icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->sprite, "coin");
    EXPECT_EQ(texts(), (std::vector<std::string>{"100", "0"})) << "no multiplier label at x1";

    currency->AddMultiplier(1);
    currency->UpdateCurrency(CurrencyType::coins, 10);
    // The gain is 10 × 2 = 20: Coins shows 120 with its label, Earned shows 20. Only Coins sets
    // showCurrMultiplier, hence a single "x2".
    EXPECT_EQ(texts(), (std::vector<std::string>{"120", "x2", "20"}));

    run.World()
        .GetEngine()
        .Scenes()
        .GetSceneByName("Hud")
        ->Find("Canvas/Coins")
        ->GetComponent<game::CurrencyDisplay>()
        ->SetEnabled(false);
    // Adds 1 × 2 = 2: Earned moves from 20 to 22, while Coins keeps its old 120 although the
    // balance is now 122.
    currency->UpdateCurrency(CurrencyType::coins, 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"120", "x2", "22"})) << "a disabled display stays";
}

}  // namespace
