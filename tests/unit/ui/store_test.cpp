// The store as it ships: buying from the rows through the confirm dialog, and the piggy bank
// broken against the partner stand-in, whose ledger says what was paid.
#include <gtest/gtest.h>

#include "engine/core/draw_list.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/economy/store_controller.h"
#include "game/ui/main_menu_controller.h"
#include "tests/unit/ui/menu_game.h"

namespace {

using game::CurrencyType;
using testing_support::MenuGame;

// Boots a new game for each test and drives the store through its scene objects. OpenStore has to
// run first, since the store pointer is null until then and Row reads the rows from it. Buy goes
// through the same buttons a player taps, while balances and owned items are read from the
// managers to check the result.
class StoreTest : public ::testing::Test {
protected:
    // Waits for the full menu first, which includes the server data having been read, and only
    // then switches to the store.
    void OpenStore() {
        ASSERT_TRUE(m.AtMenu());
        ASSERT_TRUE(m.Open("Store"));
        // The controller belongs to this visit. After the scene is opened again it has to be
        // looked up again, as the piggy bank test does.
        store = m.game.world.GetEngine().FindObjectOfType<game::StoreController>();
        ASSERT_TRUE(store);
    }
    int Balance(CurrencyType type) { return game::CurrencyManager::Instance()->GetCurrency(type); }
    // UpdateCurrency adds a difference, so the balance is first brought to zero and then raised:
    // from 100 to 600 means -100 and then +600.
    void SetBalance(CurrencyType type, int amount) {
        game::CurrencyManager* currency = game::CurrencyManager::Instance();
        currency->UpdateCurrency(type, -currency->GetCurrency(type));
        currency->UpdateCurrency(type, amount);
    }
    /// The row showing this name.
    engine::SceneObject* Row(const std::string& name) {
        // Rows are held by references that can come back null, and those are skipped. The match is
        // on the name shown, not on the item's id.
        for (const auto& ref : store->Rows()) {
            engine::SceneObject* row = ref.Get();
            if (row && row->Find("Name")->GetComponent<engine::Text>()->text == name) return row;
        }
        // ASSERT macros need a void function, so the failure is recorded here and null is
        // returned.
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    bool Tap(const std::string& path) {
        engine::SceneObject* o = m.Find("Store", path);
        // False when the object is missing or when the click is not taken, as with a button that
        // is off.
        return o && o->GetComponent<engine::Button>()->Click();
    }
    /// Taps a row and then the confirm dialog's buy button.
    void Buy(const std::string& name) {
        // Works only for rows whose tap opens the dialog. The row of an owned skin equips it
        // instead, and the check for the dialog would then fail.
        ASSERT_TRUE(Row(name)->GetComponent<engine::Button>()->Click());
        ASSERT_TRUE(m.Shown("Store", "Canvas/Confirm"));
        EXPECT_EQ(m.TextOf("Store", "Canvas/Confirm/Panel/Name"), name);
        ASSERT_TRUE(Tap("Canvas/Confirm/Panel/BuyButton"));
        m.game.world.Step();
    }
    game::ItemManager* Items() { return game::ItemManager::Instance(); }

    MenuGame m;
    game::StoreController* store = nullptr;
};

TEST_F(StoreTest, AnUnownedSkinIsChargedAddedAndWornAndItsRowSaysSo) {
    OpenStore();
    // 600 coins against a price of 500 must leave exactly 100.
    SetBalance(CurrencyType::coins, 600);
    EXPECT_EQ(Row("Ember")->Find("Price/Amount")->GetComponent<engine::Text>()->text, "500");
    Buy("Ember");
    EXPECT_EQ(Balance(CurrencyType::coins), 100);
    EXPECT_TRUE(Items()->OwnedItem("ember"));
    EXPECT_TRUE(Items()->EquippedItem("ember"));
    EXPECT_FALSE(m.Shown("Store", "Canvas/Confirm"));
    engine::SceneObject* row = Row("Ember");
    EXPECT_TRUE(row->Find("Equip")->ActiveInHierarchy());
    EXPECT_EQ(row->Find("Equip/Label")->GetComponent<engine::Text>()->text, "Equipped");
    EXPECT_TRUE(row->Find("Equipped")->ActiveInHierarchy());
    EXPECT_EQ(Row("Gale")->Find("Equip/Label")->GetComponent<engine::Text>()->text, "Equip");

    // Owned: the row equips without a charge; the dialog refuses a second purchase.
    ASSERT_TRUE(Row("Gale")->GetComponent<engine::Button>()->Click());
    // The skin shown as "Gale" has the id "default". Its label read "Equip" just before, so it was
    // owned but not worn.
    EXPECT_TRUE(Items()->EquippedItem("default"));
    // Topped up above the price of 500 again, so the refusal can only come from owning the skin
    // and not from the 100 coins left.
    SetBalance(CurrencyType::coins, 600);
    // Tapping the row would only equip the skin, so the dialog's purchase is called on the
    // controller directly.
    store->SetSelectedItem(*Items()->GetItem("ember"));
    store->BuyItem();
    EXPECT_EQ(m.TextOf("Store", "Canvas/Confirm/Panel/BuyText"), "Already owned Ember");
    EXPECT_EQ(Balance(CurrencyType::coins), 600);
}

TEST_F(StoreTest, TooFewGemsSayWhichCurrencyIsShortAndChargeNothing) {
    OpenStore();
    SetBalance(CurrencyType::premium, 10);
    // Buy still finds the confirm dialog, so the shortage is reported only when the buy button is
    // tapped.
    Buy("Frost");
    EXPECT_TRUE(m.Shown("Store", "Canvas/NotEnough"));
    EXPECT_EQ(m.TextOf("Store", "Canvas/NotEnough/Panel/Text"), "Not enough Gems");
    EXPECT_EQ(Balance(CurrencyType::premium), 10);
    EXPECT_FALSE(Items()->OwnedItem("frost"));
}

// The pack is the catalogue's, whatever the player already holds.
TEST_F(StoreTest, AConsumableSellsItsAuthoredPackEachTime) {
    OpenStore();
    SetBalance(CurrencyType::coins, 1000);
    const int pack = Items()->PackQuantity("shield");
    ASSERT_EQ(pack, 3);
    // Read beforehand so the starting stock does not matter. Buying twice tells the pack from the
    // amount held: starting at 3, packs of 3 give 9, while adding the held amount each time would
    // give 12.
    const int before = Items()->GetItem("shield")->Quantity();
    Buy("Shield");
    Buy("Shield");
    EXPECT_EQ(Items()->GetItem("shield")->Quantity(), before + 2 * pack);
    // Two packs cost 300 together, 150 each.
    EXPECT_EQ(Balance(CurrencyType::coins), 700);
}

// Logged out the bank offers the login; a login made with the store open (its own Login
// button) turns it into the claim once the player's copy has loaded. Too few gems at the bank
// say so and charge nothing.
TEST_F(StoreTest, TheBankFollowsTheLoginAndSaysWhenGemsAreShort) {
    OpenStore();
    EXPECT_TRUE(m.Shown("Store", "Canvas/PiggyBank/LoginButton"));
    EXPECT_FALSE(m.Shown("Store", "Canvas/PiggyBank/ClaimButton"));
    m.LogIn();
    m.game.world.Step(2);
    EXPECT_FALSE(m.Shown("Store", "Canvas/PiggyBank/LoginButton"));
    ASSERT_TRUE(m.Shown("Store", "Canvas/PiggyBank/ClaimButton"));

    SetBalance(CurrencyType::premium, 100);
    ASSERT_TRUE(Tap("Canvas/PiggyBank/ClaimButton"));
    m.game.world.Step(2);
    EXPECT_TRUE(m.Shown("Store", "Canvas/NotEnough"));
    EXPECT_EQ(m.TextOf("Store", "Canvas/NotEnough/Panel/Text"), "Not enough premium");
    EXPECT_EQ(Balance(CurrencyType::premium), 100);
    EXPECT_FALSE(Items()->ClaimedBank());
    EXPECT_EQ(m.partner.Ledger().size(), 0u);
}

// The back key closes what the store has open on top (the confirm dialog, the "Not enough"
// note) before the store itself.
TEST_F(StoreTest, TheBackKeyClosesTheStoresOwnDialogFirst) {
    OpenStore();
    m.game.world.RunFor(0.6);  // past any button delay
    auto pressBack = [&] {
        m.game.world.GetEngine().GetInput().KeyPress(engine::Key::Escape);
        m.game.world.Step();
        m.game.world.GetEngine().GetInput().KeyRelease(engine::Key::Escape);
        m.game.world.Step(3);
    };
    ASSERT_TRUE(Row("Ember")->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(m.Shown("Store", "Canvas/Confirm"));
    pressBack();
    EXPECT_FALSE(m.Shown("Store", "Canvas/Confirm"));
    ASSERT_TRUE(m.game.SceneLoaded("Store"));
    SetBalance(CurrencyType::premium, 0);
    Buy("Frost");
    ASSERT_TRUE(m.Shown("Store", "Canvas/NotEnough"));
    pressBack();
    EXPECT_FALSE(m.Shown("Store", "Canvas/NotEnough"));
    ASSERT_TRUE(m.game.SceneLoaded("Store"));
    pressBack();
    EXPECT_TRUE(m.game.StepUntil([&] { return !m.game.SceneLoaded("Store"); })) << "then the store";
    EXPECT_FALSE(m.game.SceneLoaded("ExitPopup"));
}

// The bank pays its pack from the catalogue (25), not the quantity of any owned record of it.
TEST_F(StoreTest, TheBankPaysTheCataloguesPackWhateverThePlayerHoldsOfIt) {
    OpenStore();
    m.LogIn();
    SetBalance(CurrencyType::premium, 600);
    Items()->AddItem(game::MainMenuController::kPiggyBankId, 3);
    ASSERT_TRUE(m.Open("Store"));
    store = m.game.world.GetEngine().FindObjectOfType<game::StoreController>();
    EXPECT_EQ(m.TextOf("Store", "Canvas/PiggyBank/Reward/Quantity"), "25");
    ASSERT_TRUE(Tap("Canvas/PiggyBank/ClaimButton"));
    ASSERT_TRUE(m.game.StepUntil([&] { return m.Logged("Logged buyTokens"); }));
    const platform::Json ledger = m.partner.Ledger();
    ASSERT_EQ(ledger.size(), 1u) << ledger.dump();
    EXPECT_EQ(ledger[0]["reward"], 25);
    EXPECT_EQ(m.TextOf("Store", "Canvas/TvlReceived/Panel/Amount"), "25");
}

// A break whose pool read ends while another payment is out is not started: it charges nothing,
// marks no day, says why, and the bank can be broken once that payment is over.
TEST_F(StoreTest, ABreakWhileAnotherPaymentIsOutChargesNothing) {
    OpenStore();
    m.LogIn();
    ASSERT_TRUE(m.Open("Store"));
    store = m.game.world.GetEngine().FindObjectOfType<game::StoreController>();
    SetBalance(CurrencyType::premium, 600);
    game::TVLManager* tvl = game::TVLManager::Instance();
    const std::string lastBreak = game::SaveManager::Instance()->PlayerSave().lastBreak;
    m.partner.SetFault({{"prefix", "/endpoints/balance"}, {"latencyMs", 600}});
    m.partner.SetFault({{"prefix", "/endpoints/reward"}, {"latencyMs", 1500}});
    ASSERT_TRUE(Tap("Canvas/PiggyBank/ClaimButton"));
    ASSERT_TRUE(tvl->GiveTVLReward(1, nullptr));  // the other payment, out while the pool is read
    game::GameManager* gm = game::GameManager::Instance();
    ASSERT_TRUE(m.game.StepUntil([&] {
        return MenuGame::Scenes()->IsSceneOpen("MessagePopup") &&
               gm->MsgPopupHeader() == "Claim Error";
    }));
    EXPECT_EQ(gm->MsgPopupContent(), "Another payment is on its way. Try again soon.");
    EXPECT_EQ(Balance(CurrencyType::premium), 600);
    EXPECT_EQ(game::SaveManager::Instance()->PlayerSave().lastBreak, lastBreak);
    EXPECT_FALSE(Items()->ClaimedBank());
    ASSERT_TRUE(m.game.StepUntil([&] { return !tvl->IsRewarding(); }));
    m.game.world.Step(3);
    const platform::Json ledger = m.partner.Ledger();
    ASSERT_EQ(ledger.size(), 1u) << ledger.dump();
    EXPECT_EQ(ledger[0]["reward"], 1);
    auto* claim = m.Find("Store", "Canvas/PiggyBank/ClaimButton")->GetComponent<engine::Button>();
    EXPECT_TRUE(claim->Enabled() && claim->interactable) << "the bank can be broken again";
}

// One outcome of breaking the bank. Paid and charged are separate because a timeout leaves the
// gems spent with no payment confirmed. The last field has a default, so most cases leave it out.
struct BankCase {
    const char* name;
    platform::Json fault;  ///< on the reward route, null for none
    double pool;           ///< the partner's pool
    bool noTvl;            ///< the "NoTVL" popup instead of a payment
    bool paid;             ///< the ledger holds the 25 TVL
    bool charged;          ///< the 500 gems stay spent and the day marked
    const char* popup;     ///< the message popup's header, or ""
    bool popupUp = false;  ///< a message popup is already on screen when the payment ends
};

// What the message popup on screen shows: header, text and icon ("" when it is not drawn).
struct DrawnPopup {
    std::string header, content, icon;
};
// Reads the draw list, not the manager's stored message, so it tells what is really on screen.
// Each field stays empty when its object is not drawn.
DrawnPopup PopupOnScreen(engine::Engine& engine) {
    DrawnPopup shown;
    for (const engine::DrawItem& item : engine::BuildDrawList(engine)) {
        if (!item.object || item.object->GetScene()->Name() != "MessagePopup") continue;
        const std::string path = item.object->Path();
        if (path == "Canvas/Panel/Header") shown.header = item.text;
        if (path == "Canvas/Panel/Content") shown.content = item.text;
        if (path == "Canvas/Panel/Icon") shown.icon = item.sprite;
    }
    return shown;
}

// StoreTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PiggyBankTest : public StoreTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(PiggyBankTest, TheBreakIsSettledByThePaymentsOutcome) {
    const BankCase& c = GetParam();
    OpenStore();
    m.LogIn();
    game::TVLManager::Instance()->rewardTimeout = 0.5f;
    ASSERT_TRUE(m.Open("Store"));
    store = m.game.world.GetEngine().FindObjectOfType<game::StoreController>();
    SetBalance(CurrencyType::premium, 600);
    m.partner.Json(platform::HttpMethod::Post, "/admin/pool", {{"tvl", c.pool}});
    if (!c.fault.is_null()) m.partner.SetFault(c.fault);
    game::PlayerSave& record = game::SaveManager::Instance()->PlayerSave();
    const std::string lastBreak = record.lastBreak;
    ASSERT_TRUE(m.Shown("Store", "Canvas/PiggyBank/ClaimButton"));
    EXPECT_EQ(m.TextOf("Store", "Canvas/PiggyBank/Reward/Quantity"), "25");

    ASSERT_TRUE(Tap("Canvas/PiggyBank/ClaimButton"));
    auto* claim = m.Find("Store", "Canvas/PiggyBank/ClaimButton")->GetComponent<engine::Button>();
    EXPECT_FALSE(claim->Click()) << "off while the break is in flight";
    game::GameManager* gm = game::GameManager::Instance();
    constexpr const char* kEarlier = "An earlier message";
    if (c.popupUp) {
        // Up and started well before the answer: the manager's "Claim Error" cannot open again.
        m.game.world.ExpectWarning("MessagePopup is already active!");
        gm->SetMsgPopup("Claim Error", kEarlier, "default");
        ASSERT_TRUE(m.game.StepUntil(
            [&] { return PopupOnScreen(m.game.world.GetEngine()).content == kEarlier; }));
    }
    ASSERT_TRUE(m.game.StepUntil([&] {
        return c.noTvl ? m.game.SceneLoaded("NoTVL")
                       : !game::TVLManager::Instance()->IsRewarding() &&
                             (m.Logged("Logged buyTokens") ||
                              (MenuGame::Scenes()->IsSceneOpen("MessagePopup") &&
                               gm->MsgPopupContent() != kEarlier));
    }));
    m.game.world.Step(5);
    for (const auto& line : m.game.world.LogCapture().Lines())
        if (line.level == engine::LogLevel::Error) m.game.world.ExpectError(line.text);

    // A timed-out payment may still land at the service later: only the game's side is known.
    if (c.paid || !c.charged) {
        EXPECT_EQ(m.partner.Ledger().size(), c.paid ? 1u : 0u);
    }
    EXPECT_EQ(Balance(CurrencyType::premium), c.charged ? 100 : 600);
    EXPECT_EQ(Items()->ClaimedBank(), c.charged);
    EXPECT_EQ(record.lastBreak != lastBreak, c.charged);
    EXPECT_EQ(m.Shown("Store", "Canvas/PiggyBank/ClaimButton/Broken"), c.charged) << "today's";
    EXPECT_EQ(m.Shown("Store", "Canvas/TvlReceived"), c.paid);
    EXPECT_EQ(m.Logged("Logged buyTokens amount 25"), c.paid);
    if (c.paid) {
        EXPECT_EQ(m.TextOf("Store", "Canvas/TvlReceived/Panel/Amount"), "25");
    }
    const DrawnPopup shown = PopupOnScreen(m.game.world.GetEngine());
    EXPECT_EQ(shown.header, c.popup) << "the message popup on screen";
    if (std::string(c.popup) == "Prepaid Rewards") {
        EXPECT_EQ(shown.content, "Payment not confirmed: check the Tavlo app");
        EXPECT_EQ(shown.icon, gm->GetIcon("tavloIcon").name);
    }
    // Unless it is spent, the bank can be broken again.
    EXPECT_EQ(claim->Enabled(), !c.charged) << "the claim button";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PiggyBankTest,
    ::testing::Values(BankCase{"Paid", nullptr, 100000, false, true, true, ""},
                      BankCase{"PoolAtTheThreshold", nullptr, 5000, true, false, false, ""},
                      BankCase{"Refused",
                               {{"prefix", "/endpoints/reward"}, {"status", 500}, {"body", "down"}},
                               100000,
                               false,
                               false,
                               false,
                               "Claim Error"},
                      BankCase{"TimedOut",
                               {{"prefix", "/endpoints/reward"}, {"latencyMs", 1500}},
                               100000,
                               false,
                               false,
                               true,
                               "Prepaid Rewards"},
                      BankCase{"TimedOutBehindAnOpenPopup",
                               {{"prefix", "/endpoints/reward"}, {"latencyMs", 1500}},
                               100000,
                               false,
                               false,
                               true,
                               "Prepaid Rewards",
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
