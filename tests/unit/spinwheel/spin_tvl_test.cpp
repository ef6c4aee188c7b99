// The wheel's TVL jackpot in the shipped game against the partner service stand-in over
// loopback: when it is offered, what a claim pays, what a failed payment keeps, a login from
// the dialog, and payments that end after the screen has gone.
#include <gtest/gtest.h>

#include "engine/core/draw_list.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/foundations/player_save.h"
#include "game/foundations/reference_clock.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_controller.h"
#include "game/spinwheel/spin_tvl_controller.h"
#include "game/spinwheel/spin_wheel.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "tests/support/partner_phone.h"
#include "tests/support/running_partner.h"
#include "tests/support/shipped_game.h"

namespace {

using game::WheelRewardData;
using platform::Json;

constexpr const char* kDialog = "Canvas/TVLJackpot/TVLDisplay";

class SpinTVLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The boot has handed over to the menu, as it has before a player can tap.
        ASSERT_TRUE(game.StepUntil(
            [&] { return game::SceneController::Instance()->CurrScene() == "MainMenu"; }));
        spins = game::SpinWheelManager::Instance();
        tvl = game::TVLManager::Instance();
        record = &game::SaveManager::Instance()->PlayerSave();
        OpenWheel();
        // The rows the screen reads have arrived; the tests then choose the jackpot.
        ASSERT_TRUE(game.StepUntil([&] { return spins->WheelJackpot().size() == 2; }));
        game.world.ExpectError("alt reward");
    }
    void OpenWheel() {
        game::SceneController::Instance()->SwitchScene("SpinWheel");
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("SpinWheel"); }));
        game.world.Step(2);
        controller = game.world.GetEngine().FindObjectOfType<game::SpinController>();
    }
    /// Every jackpot is the TVL one, of exactly `amount`.
    void TVLJackpotOf(int amount) {
        ASSERT_TRUE(spins->AddJackpotRow(
            fmt::format(R"({{"id":"tvl","maxVal":{0},"minVal":{0},"chance":1}})", amount)));
        ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"coins","maxVal":20,"minVal":10,"chance":0})"));
    }
    /// Links this phone at the service and logs in as the menu does.
    std::string LogIn() {
        const std::string account =
            phone.LogIn(partner, "PHONE-1", [&](auto done) { return game.StepUntil(done); });
        record = &game::SaveManager::Instance()->PlayerSave();
        return account;
    }
    std::string LinkPhone() {
        const std::string account = partner.Link("PHONE-1");
        phone.WriteDeviceFile("PHONE-1");
        return account;
    }
    void SetPool(double tvlAmount) {
        ASSERT_TRUE(
            partner.Call(platform::HttpMethod::Post, "/admin/pool", Json{{"tvl", tvlAmount}}.dump())
                .Ok());
    }
    /// Lands the wheel on the jackpot slice and waits until the balance has decided: true when
    /// the dialog opened, false when the consolation was paid.
    bool SpinTheJackpot() {
        const int before = controller->ResultsShown();
        const int coins = Coins();
        controller->ShowSpinning();
        controller->SetReward({"tvl", "tvl", 0});
        EXPECT_TRUE(game.StepUntil([&] {
            return controller->ResultsShown() > before && (Shown(kDialog) || Coins() != coins);
        }));
        return Shown(kDialog);
    }
    engine::SceneObject* Find(const std::string& path) {
        return game.world.GetEngine().Scenes().GetSceneByName("SpinWheel")->Find(path);
    }
    bool Shown(const std::string& path) {
        engine::SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    bool Tap(const std::string& path) {
        return Find(path)->GetComponent<engine::Button>()->Click();
    }
    std::string TextOf(const std::string& path) {
        return Find(path)->GetComponent<engine::Text>()->text;
    }
    bool Visible(const std::string& text) {
        const auto texts = engine::VisibleTexts(engine::BuildDrawList(game.world.GetEngine()));
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    int Coins() {
        return game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::coins);
    }
    /// Marks every error line so far as expected (the failures under test log theirs).
    void ExpectErrorsSoFar() {
        for (const auto& line : game.world.LogCapture().Lines())
            if (line.level == engine::LogLevel::Error) game.world.ExpectError(line.text);
    }
    void CloseMessagePopup() {
        game::SceneController::Instance()->CloseSceneAsync("MessagePopup");
        game.world.Step(2);
    }

    testing_support::RunningPartner partner;
    testing_support::PartnerPhone phone;
    testing_support::ShippedGame game{testing_support::SeedTablesFile(), {}, &partner};
    game::SpinWheelManager* spins = nullptr;
    game::TVLManager* tvl = nullptr;
    game::PlayerSave* record = nullptr;
    game::SpinController* controller = nullptr;
};

// The pool must be strictly above the threshold and the day's wheel TVL below it.
TEST_F(SpinTVLTest, TheJackpotIsOfferedOnlyAboveThePoolThresholdAndBelowTheDailyCap) {
    LogIn();
    TVLJackpotOf(4);
    ASSERT_EQ(tvl->TvlCap(), 5000);
    struct Case {
        double pool;
        int claimedToday;
        bool offered;
    };
    const Case cases[] = {
        {5001, 0, true}, {5000, 0, false}, {100000, 4999, true}, {100000, 5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("pool {} claimed {}", c.pool, c.claimedToday));
        SetPool(c.pool);
        record->dailyWheelClaimed = c.claimedToday;
        const int coins = Coins();
        EXPECT_EQ(SpinTheJackpot(), c.offered);
        if (c.offered) {
            EXPECT_TRUE(Visible("Jackpot!"));
            EXPECT_EQ(TextOf(std::string(kDialog) + "/Panel/Amount"), "4");
            EXPECT_EQ(*spins->LastWheelReward(), WheelRewardData("tvl", "tvl", 4));
            EXPECT_EQ(Coins(), coins);
            Find("Canvas/TVLJackpot")->GetComponent<game::SpinTVLController>()->Close();
        } else {
            EXPECT_EQ(*spins->LastWheelReward(), spins->AltRewardData());
            EXPECT_EQ(Coins(), coins + spins->AltRewardData().Val());
            EXPECT_TRUE(Shown("Canvas/ClaimDisplay"));
            controller->HideRewardDisplay();
        }
    }
    EXPECT_TRUE(partner.Ledger().empty());
}

TEST_F(SpinTVLTest, AClaimPaysTheAmountWithTheSavedTVLOnceAndZeroesTheSavedTVL) {
    const std::string account = LogIn();
    TVLJackpotOf(4);
    tvl->AddSavedTVL(2);
    ASSERT_TRUE(SpinTheJackpot());
    EXPECT_TRUE(Shown(std::string(kDialog) + "/Panel/LoggedIn"));
    EXPECT_FALSE(Shown(std::string(kDialog) + "/Panel/LoggedOut"));
    ASSERT_TRUE(Tap(std::string(kDialog) + "/Panel/LoggedIn/ClaimButton"));
    ASSERT_TRUE(game.StepUntil([&] { return Shown(std::string(kDialog) + "/SentPopup"); }));
    EXPECT_TRUE(
        game.world.LogCapture().Contains(engine::LogLevel::Info, "SpinTVL: Giving 4 + 2 = 6"));
    ASSERT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(partner.Ledger()[0]["user_id"], account);
    EXPECT_EQ(partner.Ledger()[0]["reward"], 6.0);
    EXPECT_EQ(tvl->SavedTVL().Get(), 0);
    EXPECT_EQ(record->savedTVL, 0);
    EXPECT_TRUE(record->claimedAccrued);
    EXPECT_EQ(record->dailyWheelClaimed, 6);
    EXPECT_EQ(game::SaveManager::LoadFile<game::PlayerSave>("playerData", false)->dailyWheelClaimed,
              6);
    // The dialog pays once: a second claim, or keeping it for later, adds nothing.
    Find("Canvas/TVLJackpot")->GetComponent<game::SpinTVLController>()->ClaimTVL();
    Find("Canvas/TVLJackpot")->GetComponent<game::SpinTVLController>()->KeepForLater();
    game.StepUntil([] { return false; }, 0.5);
    EXPECT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(tvl->SavedTVL().Get(), 0);
    EXPECT_FALSE(Shown(kDialog));
}

// A payment that surely failed keeps the amount as saved TVL, up to the cap (3 in the shipped
// game); one that may have gone through counts as paid: the saved TVL it included is spent and
// it counts towards the day's cap, so it is never paid twice.
TEST_F(SpinTVLTest, AFailedPaymentSavesTheAmountUpToTheCapUnlessItMayHaveBeenPaid) {
    LogIn();
    ASSERT_EQ(tvl->savedTVLCap.Get(), 3);
    struct Case {
        const char* name;
        int saved, amount;
        Json fault;
        int savedAfter;
        int wheelClaimed;
        const char* header;
    };
    const Case cases[] = {
        {"refused, below the cap", 0, 1, {{"status", 500}}, 1, 0, "Claim Error"},
        {"refused, capped", 2, 4, {{"status", 500}}, 3, 0, "Claim Error"},
        {"error answer",
         1,
         1,
         {{"status", 200}, {"body", R"({"error":{"code":"E","message":"No"}})"}},
         2,
         0,
         "Claim Error"},
        {"dropped: may have been paid", 1, 4, {{"drop", true}}, 0, 5, "Prepaid Rewards"},
        {"an HTML page: may have been paid",
         2,
         3,
         {{"status", 200}, {"body", "<html><body>error</body></html>"}},
         0,
         5,
         "Prepaid Rewards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvl->ClearSavedTVL(false);
        if (c.saved) tvl->AddSavedTVL(c.saved);
        TVLJackpotOf(c.amount);
        Json fault = c.fault;
        fault["prefix"] = "/endpoints/reward";
        partner.SetFault(fault);
        ASSERT_TRUE(SpinTheJackpot());
        ASSERT_TRUE(Tap(std::string(kDialog) + "/Panel/LoggedIn/ClaimButton"));
        ASSERT_TRUE(game.StepUntil([&] { return !Shown(kDialog); }));
        EXPECT_EQ(tvl->SavedTVL().Get(), c.savedAfter);
        EXPECT_EQ(record->savedTVL, c.savedAfter);
        EXPECT_EQ(game::SaveManager::LoadFile<game::PlayerSave>("playerData", false)->savedTVL,
                  c.savedAfter);
        EXPECT_EQ(record->dailyWheelClaimed, c.wheelClaimed);
        EXPECT_EQ(game::GameManager::Instance()->MsgPopupHeader(), c.header);
        EXPECT_EQ(record->wonJackpot, 0);
        record->dailyWheelClaimed = 0;
        CloseMessagePopup();
        partner.Call(platform::HttpMethod::Delete, "/admin/faults");
    }
    EXPECT_TRUE(partner.Ledger().empty());
    ExpectErrorsSoFar();
}

// The bookkeeping is the TVL manager's: leaving the screen mid-payment loses nothing.
TEST_F(SpinTVLTest, APaymentThatEndsAfterTheScreenHasClosedStillSettles) {
    LogIn();
    TVLJackpotOf(2);
    struct Case {
        const char* name;
        Json fault;
        int saved;
        double paid;  ///< 0: nothing reached the ledger
        int savedAfter, claimedToday;
    };
    const Case cases[] = {
        {"paid", {{"latencyMs", 400}}, 1, 3, 0, 3},
        {"refused", {{"latencyMs", 400}, {"status", 500}}, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t paidBefore = partner.Ledger().size();
        tvl->ClearSavedTVL(false);
        if (c.saved) tvl->AddSavedTVL(c.saved);
        record->dailyWheelClaimed = 0;
        Json fault = c.fault;
        fault["prefix"] = "/endpoints/reward";
        partner.SetFault(fault);
        ASSERT_TRUE(SpinTheJackpot());
        ASSERT_TRUE(Tap(std::string(kDialog) + "/Panel/LoggedIn/ClaimButton"));
        game::SceneController::Instance()->CloseSceneAsync("SpinWheel");
        ASSERT_TRUE(game.StepUntil([&] { return !game.SceneLoaded("SpinWheel"); }));
        ASSERT_TRUE(game.StepUntil([&] { return !tvl->IsRewarding(); }));
        game.world.Step(2);
        const Json ledger = partner.Ledger();
        ASSERT_EQ(ledger.size(), paidBefore + (c.paid ? 1u : 0u));
        if (c.paid) {
            EXPECT_EQ(ledger.back()["reward"], c.paid);
        }
        EXPECT_EQ(tvl->SavedTVL().Get(), c.savedAfter);
        EXPECT_EQ(record->savedTVL, c.savedAfter);
        EXPECT_EQ(record->dailyWheelClaimed, c.claimedToday);
        partner.Call(platform::HttpMethod::Delete, "/admin/faults");
        if (game::SceneController::Instance()->IsSceneOpen("MessagePopup")) CloseMessagePopup();
        OpenWheel();
    }
    ExpectErrorsSoFar();
}

// The day's wheel TVL reaches the cap with a claim; it starts again only on a later day.
TEST_F(SpinTVLTest, TheDailyWheelCounterRecordsTheDayOfItsCapAndStartsAgainTheDayAfter) {
    game::FixedClock clock(platform::DateTime::FromCivil(2026, 12, 24, 23, 0, 0));
    game::ScopedClock scoped(clock);
    LogIn();
    TVLJackpotOf(4);
    record->dailyWheelClaimed = 4996;  // the claim reaches the cap of 5000 exactly
    ASSERT_TRUE(SpinTheJackpot());
    ASSERT_TRUE(Tap(std::string(kDialog) + "/Panel/LoggedIn/ClaimButton"));
    ASSERT_TRUE(game.StepUntil([&] { return Shown(std::string(kDialog) + "/SentPopup"); }));
    EXPECT_EQ(record->dailyWheelClaimed, 5000);
    EXPECT_EQ(record->hitWheelCapDate, clock.CurrTime().ToText());

    auto* saves = game::SaveManager::Instance();
    const game::PlayerSave saved = *record;
    saves->LoadPlayer(saved);  // a restart later the same day keeps the counter
    EXPECT_EQ(saves->PlayerSave().dailyWheelClaimed, 5000);
    clock.SetCurrTime(clock.CurrTime().AddSeconds(3600 + 1));  // just past midnight
    saves->LoadPlayer(saved);
    EXPECT_EQ(saves->PlayerSave().dailyWheelClaimed, 0);
    EXPECT_EQ(saves->PlayerSave().hitWheelCapDate, platform::DateTime::MinValue().ToText());
}

// Logged out, the dialog offers the login; a login refreshes the screen, and one that
// arrives mid-spin keeps the spin's lock on the buttons.
TEST_F(SpinTVLTest, ALoginFromTheDialogRefreshesTheScreenAndThenTheClaimPays) {
    TVLJackpotOf(3);
    EXPECT_TRUE(Shown("Canvas/LoginReminder"));
    EXPECT_FALSE(Shown("Canvas/GoToAppButton"));
    ASSERT_TRUE(SpinTheJackpot());
    EXPECT_TRUE(Shown(std::string(kDialog) + "/Panel/LoggedOut"));
    EXPECT_FALSE(Shown(std::string(kDialog) + "/Panel/LoggedIn"));

    const std::string account = LinkPhone();
    ASSERT_TRUE(Tap(std::string(kDialog) + "/Panel/LoggedOut/LoginButton"));
    ASSERT_TRUE(game.StepUntil([&] { return Shown(std::string(kDialog) + "/LoggedInPopup"); }));
    EXPECT_TRUE(tvl->LoggedIn());
    EXPECT_TRUE(Shown(std::string(kDialog) + "/Panel/LoggedIn"));
    EXPECT_FALSE(Shown(std::string(kDialog) + "/Panel/LoggedOut"));
    EXPECT_FALSE(Shown("Canvas/LoginReminder"));
    EXPECT_TRUE(Shown("Canvas/GoToAppButton"));
    ASSERT_TRUE(Tap(std::string(kDialog) + "/LoggedInPopup/Panel/OkButton"));
    ASSERT_TRUE(Tap(std::string(kDialog) + "/Panel/LoggedIn/ClaimButton"));
    ASSERT_TRUE(game.StepUntil([&] { return Shown(std::string(kDialog) + "/SentPopup"); }));
    ASSERT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(partner.Ledger()[0]["user_id"], account);
    EXPECT_EQ(partner.Ledger()[0]["reward"], 3.0);
    ASSERT_TRUE(Tap(std::string(kDialog) + "/SentPopup/Panel/OkButton"));
    EXPECT_FALSE(Shown(kDialog));

    auto* wheel = game.world.GetEngine().FindObjectOfType<game::SpinWheel>();
    wheel->SpinTheWheel();
    game.world.Step();
    tvl->loginRequested = true;
    tvl->DeviceLogin();  // the same account again, answered while the wheel turns
    ASSERT_TRUE(game.StepUntil([&] { return !tvl->loginRequested; }));
    ASSERT_TRUE(wheel->HasSpun()) << "the wheel stopped before the login's answer";
    EXPECT_FALSE(Tap("Canvas/SpinButton"));
    EXPECT_FALSE(Tap("Canvas/BackButton"));
}

// A player who cannot log in now keeps the TVL won as saved TVL, once.
TEST_F(SpinTVLTest, KeepingTheJackpotForLaterSavesItOnce) {
    TVLJackpotOf(2);
    ASSERT_TRUE(SpinTheJackpot());
    ASSERT_TRUE(Tap(std::string(kDialog) + "/Panel/LaterButton"));
    EXPECT_FALSE(Shown(kDialog));
    EXPECT_EQ(tvl->SavedTVL().Get(), 2);
    Find("Canvas/TVLJackpot")->GetComponent<game::SpinTVLController>()->KeepForLater();
    EXPECT_EQ(tvl->SavedTVL().Get(), 2);
    EXPECT_EQ(game::SaveManager::LoadFile<game::PlayerSave>("playerData", false)->savedTVL, 2);
}

}  // namespace
