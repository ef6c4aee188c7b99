// The money path as a whole, over the partner stand-in and the backend emulator: a payment is
// made at most once and nothing earned is lost, whatever overlaps it (a second tap, a kill in
// flight, a failed cloud write, a cloud copy read before a payment or a purchase).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/draw_list.h"
#include "game/economy/currency_manager.h"
#include "game/foundations/reference_clock.h"
#include "game/rewards/daily_login_controller.h"
#include "game/rewards/payment_journal.h"
#include "game/rewards/tvl_login_controller.h"
#include "platform/files.h"
#include "tests/unit/rewards/partner_game.h"

namespace {

using game::CurrencyType;
using game::TVLPaymentResult;
using platform::Json;
using testing_support::PartnerGame;
using testing_support::PartnerGameOptions;
using testing_support::RunningEmulator;
using testing_support::RunningPartner;

class MoneyPathTest : public ::testing::Test {
protected:
    RunningEmulator emulator;
    RunningPartner partner;
    std::unique_ptr<PartnerGame> game;
    std::string account;

    void Start(const std::string& cloudFields = ", \"saveInterval\": 0",
               const std::filesystem::path& dataFolder = {}) {
        PartnerGameOptions options;
        options.tvlFields = R"(, "rewardTimeout": 0.5, "savedTVLCap": 1000)";
        options.cloudFields = cloudFields;
        options.dataFolder = dataFolder;
        game = std::make_unique<PartnerGame>(emulator, partner, options);
        ASSERT_TRUE(game->Ready());
    }
    void LogIn() {
        account = game->LogIn();
        ASSERT_TRUE(game->StepUntilLogged("Saved user inventory"));
        game->ClosePopup();
    }
    template <class T>
    T* OpenScene(const char* name) {
        testing_support::AddShippedScene(game->world, name);
        game->scenes->OpenSceneAsync(name, true);
        EXPECT_TRUE(game->StepUntil([&] { return game->world.GetEngine().FindObjectOfType<T>(); }));
        game->world.Step(2);
        return game->world.GetEngine().FindObjectOfType<T>();
    }
    /// Logs the account in again, as a returning player does, and waits for the cloud load.
    void LogInAgain() {
        partner.Link("PHONE-1", account);
        game->phone.WriteDeviceFile("PHONE-1");
        int loaded = 0;
        engine::ScopedConnection onLoaded =
            game::CloudManager::OnPlayerLoaded.Sink().Connect([&] { ++loaded; });
        game->tvl->loginRequested = true;
        game->tvl->DeviceLogin();
        EXPECT_TRUE(game->StepUntil([&] { return loaded > 0; }));
        onLoaded.Disconnect();
        game->ClosePopup();
    }
    game::PlayerSave& Record() { return game->saves->PlayerSave(); }
    Json CloudRecord() { return emulator.Json("/db/players/" + account + ".json"); }
    /// Saves TVL and waits until the cloud copy has it.
    void SaveTVL(int amount) {
        game->tvl->AddSavedTVL(amount);
        ASSERT_TRUE(game->StepUntil([&] {
            const Json j = CloudRecord();
            return j.is_object() && j.value("savedTVL", 0) == game->tvl->SavedTVL().Get();
        }));
    }
    int Coins() { return game::CurrencyManager::Instance()->GetCurrency(CurrencyType::coins); }
    int Premium() { return game::CurrencyManager::Instance()->GetCurrency(CurrencyType::premium); }
};

// A double tap on "Claim" while the cloud answers slowly, with a purchase made meanwhile: one
// payment, and the spending stays spent.
TEST_F(MoneyPathTest, ADoubleTapOnClaimPaysOnceAndKeepsWhatWasSpentMeanwhile) {
    Start();
    LogIn();
    SaveTVL(2);
    auto* screen = OpenScene<game::TVLLoginController>("TVLLogin");
    emulator.SetFault({{"prefix", "/db/players"}, {"latencyMs", 800}});
    const int coins = Coins();
    screen->GetUnclaimedTVL();
    game->world.Step(2);
    screen->GetUnclaimedTVL();
    game::CurrencyManager::Instance()->UpdateCurrency(CurrencyType::coins, -50);
    ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Prepaid Rewards Claimed"); }));
    game->world.Step(10);
    game->ClosePopup();
    screen->GetUnclaimedTVL();  // after it: the claim is spent
    game->StepUntil([] { return false; }, 1.2);
    EXPECT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(Coins(), coins - 50);
    EXPECT_EQ(Record().coins, coins - 50);
    EXPECT_EQ(game->tvl->SavedTVL().Get(), 0);
    ASSERT_EQ(Record().payments.size(), 1u);
    EXPECT_EQ(Record().payments[0].purpose, "claim");
    EXPECT_EQ(Record().payments[0].state, "paid");
    game->ExpectErrorsSoFar();
}

// A payment found pending in a record (the run that sent it was killed) counts as paid, is
// never sent again, and the player is told to check the Tavlo app.
TEST_F(MoneyPathTest, APaymentPendingInARecordIsUnconfirmedAndNotSentAgain) {
    Start();
    LogIn();
    game::PlayerSave record = Record();
    game::TVLPaymentData cut;
    cut.id = "cut-off";
    cut.purpose = "daily";
    cut.amount = 5;
    cut.state = "pending";
    record.payments.push_back(cut);
    record.dailyLastClaim = game::ReferenceClock::Get().CurrTime().ToText();
    game->saves->LoadPlayer(record);
    ASSERT_EQ(Record().payments.size(), 1u);
    EXPECT_EQ(Record().payments[0].state, "unconfirmed");
    EXPECT_EQ(game::SaveManager::LoadFile<game::PlayerSave>("playerData", false)->payments[0].state,
              "unconfirmed");
    game->scenes->SwitchScene("MainMenu");
    ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Prepaid Rewards"); }));
    EXPECT_EQ(game->gm->MsgPopupContent(), "Payment not confirmed: check the Tavlo app");
    EXPECT_FALSE(game::DailyLoginController::IsDue());
    EXPECT_TRUE(partner.Ledger().empty());
}

// A paid claim whose cloud write failed, then the account's stale copy loaded again (the next
// login): the copy wins but cannot re-open the claim.
TEST_F(MoneyPathTest, AStaleCloudCopyAfterAPaidClaimDoesNotOfferItAgain) {
    Start();
    LogIn();
    SaveTVL(2);
    emulator.SetFault({{"prefix", "/db/players"}, {"status", 500}});
    int calls = 0;
    ASSERT_TRUE(game->tvl->GiveTVLReward(2, [&](TVLPaymentResult, const std::string&) { ++calls; },
                                         {.purpose = game::TVLPurpose::Claim}));
    ASSERT_TRUE(game->StepUntil([&] { return calls == 1; }));
    game->StepUntil([] { return false; }, 0.5);
    emulator.Call(platform::HttpMethod::Delete, "/admin/faults");
    EXPECT_EQ(CloudRecord().value("savedTVL", 0), 2) << "the stale copy";
    game->cloud->LoadUser();
    ASSERT_TRUE(game->StepUntil([&] { return CloudRecord().value("claimedAccrued", false); }));
    EXPECT_EQ(game->tvl->SavedTVL().Get(), 0);
    EXPECT_TRUE(Record().claimedAccrued);
    EXPECT_EQ(CloudRecord()["payments"][0]["state"], "paid");
    EXPECT_EQ(partner.Ledger().size(), 1u);
    game->ExpectErrorsSoFar();
}

// A cloud copy that is no player record ({}) is not loaded as a player with nothing, and until
// a load has read the account's copy the game writes nothing over it.
TEST_F(MoneyPathTest, AnEmptyOrUnreadCloudCopyIsNeverReplacedByLocalProgress) {
    Start(R"(, "saveInterval": 0.2, "loadRetryInterval": 1)");
    const std::string id = partner.Link("PHONE-1");
    const std::string path = "/db/players/" + id + ".json";
    auto unchanged = [&](const std::string& copy) {
        game->StepUntil([] { return false; }, 0.6);  // three periodic saves' worth
        EXPECT_EQ(emulator.Call(platform::HttpMethod::Get, path).body, copy);
        EXPECT_EQ(Coins(), 100);
    };
    ASSERT_TRUE(emulator.Call(platform::HttpMethod::Put, path, "{}").Ok());
    game->phone.WriteDeviceFile("PHONE-1");
    game->tvl->loginRequested = true;
    game->tvl->DeviceLogin();
    ASSERT_TRUE(game->StepUntilLogged("Backend: The cloud player of " + id +
                                      " cannot be read: none of the record's fields are there"));
    unchanged("{}");

    // A copy that is read, with an inventory that is not: the load fails.
    const std::string copy = R"({"coins":5000,"premium":9,"spins":2})";
    ASSERT_TRUE(emulator.Call(platform::HttpMethod::Put, path, copy).Ok());
    emulator.SetFault({{"prefix", "/db/playerInventory"}, {"status", 500}});
    game->cloud->LoadUser();
    ASSERT_TRUE(game->StepUntilLogged("Timed out retrieving player"));
    unchanged(copy);

    // The load is tried again, reads the copy and applies it; then saves go out.
    emulator.Call(platform::HttpMethod::Delete, "/admin/faults");
    ASSERT_TRUE(game->StepUntil([&] { return Coins() == 5000; }));
    game::CurrencyManager::Instance()->UpdateCurrency(CurrencyType::coins, -1);
    EXPECT_TRUE(game->StepUntil([&] { return emulator.Json(path).value("coins", 0) == 4999; }));
    game->ExpectErrorsSoFar();
}

// A wheel jackpot cut off by a kill, held in the record and in the cloud copy (which also says
// the saved TVL was claimed), becomes saved TVL at the next start, once: the login's cloud
// copy does not take it back into the won slot, and later starts do not add it again.
TEST_F(MoneyPathTest, AJackpotCutOffByAKillBecomesSavedTVLOnceAtTheNextStart) {
    testing_support::TempFolder data;
    Start(", \"saveInterval\": 0", data.Path());
    LogIn();
    SaveTVL(2);
    int calls = 0;
    ASSERT_TRUE(game->tvl->GiveTVLReward(2, [&](TVLPaymentResult, const std::string&) { ++calls; },
                                         {.purpose = game::TVLPurpose::Claim}));
    ASSERT_TRUE(game->StepUntil([&] { return calls == 1; }));
    game::payment_journal::HoldJackpot(Record(), 100);  // the wheel lands on it
    game->saves->SavePlayerData(false);
    ASSERT_TRUE(game->StepUntil([&] { return CloudRecord().value("wonJackpot", 0) == 100; }));
    EXPECT_TRUE(CloudRecord().value("claimedAccrued", false));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        game.reset();  // killed on the jackpot's dialog
        Start(", \"saveInterval\": 0", data.Path());
        LogInAgain();
        EXPECT_EQ(game->tvl->SavedTVL().Get(), 100);
        EXPECT_EQ(Record().wonJackpot, 0);
        EXPECT_TRUE(game->StepUntil([&] {
            const Json cloud = CloudRecord();
            return cloud.value("savedTVL", 0) == 100 && cloud.value("wonJackpot", -1) == 0 &&
                   !cloud.value("claimedAccrued", true);
        })) << CloudRecord().dump();
    }
    EXPECT_EQ(partner.Ledger().size(), 1u);
}

// A refused bank break while a Boost x2 is on gives back exactly the price, not twice it.
TEST_F(MoneyPathTest, ARefusedBreakRefundsThePriceUnscaledByTheMultiplier) {
    Start();
    LogIn();
    game::CurrencyManager* currency = game::CurrencyManager::Instance();
    Record().premium = 600;
    currency->LoadSavedData(Record());
    currency->AddMultiplier(1);
    ASSERT_EQ(currency->CurrencyMultiplier(), 2);
    partner.SetFault({{"prefix", "/endpoints/reward"}, {"status", 500}});
    int calls = 0;
    ASSERT_TRUE(game->tvl->GiveTVLReward(
        25, [&](TVLPaymentResult, const std::string&) { ++calls; },
        {.purpose = game::TVLPurpose::Piggy, .price = 500, .costType = CurrencyType::premium}));
    EXPECT_EQ(Premium(), 100) << "spent before the request";
    ASSERT_TRUE(game->StepUntil([&] { return calls == 1; }));
    EXPECT_EQ(Premium(), 600);
    EXPECT_EQ(Record().premium, 600);
    EXPECT_EQ(Record().payments.at(0).state, "refused");
    game->ExpectErrorsSoFar();
}

// The daily popup opened on a stale answer closes by itself, and "Claim" checks again: a day
// claimed meanwhile is not paid twice.
TEST_F(MoneyPathTest, TheDailyPopupChecksTheDayWhenItOpensAndOnClaim) {
    Start();
    LogIn();
    auto* popup = OpenScene<game::DailyLoginController>("DailyLogin");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(game->StepUntil([&] { return game::DailyLoginController::IsDue(); }));
    Record().dailyLastClaim = game::ReferenceClock::Get().CurrTime().ToText();  // claimed meanwhile
    popup->ClaimDaily();
    ASSERT_TRUE(game->StepUntil([&] { return !game->scenes->IsSceneOpen("DailyLogin"); }));
    game->StepUntil([] { return false; }, 0.5);
    EXPECT_TRUE(partner.Ledger().empty());

    game->scenes->OpenSceneAsync("DailyLogin", true);
    ASSERT_TRUE(game->StepUntilLogged("Daily already claimed", 2));
    EXPECT_TRUE(game->StepUntil([&] { return !game->scenes->IsSceneOpen("DailyLogin"); }));
    EXPECT_TRUE(partner.Ledger().empty());
}

// A tap before the server's amount has arrived asks for nothing; the claim pays the server's
// amount once it is on show.
TEST_F(MoneyPathTest, TheDailyClaimWaitsForTheServersAmount) {
    Start();
    LogIn();
    emulator.SetFault({{"prefix", "/db/tvlValues/dailyLogin"},
                       {"latencyMs", 800},
                       {"status", 200},
                       {"body", R"({"id":"dailyLogin","val":7})"}});
    const engine::Ref<game::DailyLoginController> popup(
        OpenScene<game::DailyLoginController>("DailyLogin"));
    ASSERT_TRUE(popup.Get());
    popup.Get()->ClaimDaily();
    game->world.Step(5);
    ASSERT_FALSE(game->tvl->IsRewarding()) << "a claim before the amount is read";
    const engine::Ref<engine::Text> amount = popup.Get()->tvlRewardText;
    ASSERT_TRUE(game->StepUntil([&] { return amount.Get() && amount.Get()->text == "7"; }));
    popup.Get()->ClaimDaily();
    ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Prepaid Rewards Claimed"); }));
    const Json ledger = partner.Ledger();
    ASSERT_EQ(ledger.size(), 1u) << ledger.dump();
    EXPECT_EQ(ledger[0]["reward"], 7);
}

// The day is judged by the server's clock: a phone whose clock is ten days off sees the same
// offer.
TEST_F(MoneyPathTest, TheDailyIsDueByTheServersClockNotThePhones) {
    Start();
    LogIn();
    const platform::DateTime phone = platform::DateTime::NowUtc();
    struct Case {
        const char* name;
        double serverDaysAhead;     ///< of the phone's clock
        double hoursSinceTheClaim;  ///< by the server's clock
        bool due;
    };
    const Case cases[] = {
        {"a server ten days ahead, a day and an hour after the claim", 10, 25, true},
        {"a server ten days behind, two hours after the claim", -10, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::FixedClock clock(phone.AddDays(c.serverDaysAhead));
        game::ScopedClock installed(clock);
        Record().dailyLastClaim =
            clock.CurrTime().AddSeconds(-3600.0 * c.hoursSinceTheClaim).ToText();
        EXPECT_EQ(game::DailyLoginController::IsDue(), c.due);
    }
}

// While the daily reward's payment is out, the back key does not close its popup and a second
// tap on "Claim" asks for nothing.
TEST_F(MoneyPathTest, WhileTheDailyPaysTheBackKeyAndASecondTapDoNothing) {
    Start();
    LogIn();
    game->gm->SetGameLoaded(true);
    game->tvl->rewardTimeout = 10;
    auto* popup = OpenScene<game::DailyLoginController>("DailyLogin");
    partner.SetFault({{"prefix", "/endpoints/reward"}, {"latencyMs", 1500}});
    ASSERT_TRUE(game->StepUntil([&] {
        popup->ClaimDaily();  // does nothing until the amount is read
        return game->tvl->IsRewarding();
    }));
    popup->ClaimDaily();
    engine::Input& input = game->world.GetEngine().GetInput();
    input.KeyPress(engine::Key::Escape);
    game->world.Step();
    input.KeyRelease(engine::Key::Escape);
    game->world.Step(2);
    EXPECT_TRUE(game->scenes->IsSceneOpen("DailyLogin"));
    ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Prepaid Rewards Claimed"); }));
    game->world.Step(5);
    EXPECT_FALSE(game->scenes->IsSceneOpen("DailyLogin"));
    EXPECT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(Record().payments.at(0).state, "paid");
}

}  // namespace
