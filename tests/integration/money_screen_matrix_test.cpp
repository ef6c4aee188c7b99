// The four money screens of the shipped game (the Tavlo claim, the wheel's jackpot, the daily
// reward, the piggy bank), each paid once under each fault of the stand-ins; then the game is
// started again over the same data folder and logs in. The books are read from the partner's
// ledger and from what the player is shown: nothing is paid twice, and TVL the ledger does not
// hold is either offered again or was told to the player as not confirmed.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/ui/button.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/rewards/daily_login_controller.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_controller.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "tests/support/shipped_game.h"

namespace {

using platform::Json;
using testing_support::ShippedGame;

constexpr const char* kDevice = "PHONE-1";
constexpr const char* kJackpotDialog = "Canvas/TVLJackpot/TVLDisplay";

// One cell's stand-ins, data folder and phone, which outlive each run of the game.
class MoneyCell {
public:
    MoneyCell() {
        onLoaded_ = game::CloudManager::OnPlayerLoaded.Sink().Connect([this] { ++loaded_; });
    }
    ~MoneyCell() { Stop(); }

    /// Starts the game and steps to the menu with its server reads in, logged in (the first
    /// run as the Tavlo screen does; a restart logs in by itself) and the cloud copy loaded.
    void Start() {
        loaded_ = 0;
        const bool firstRun = !run && !started_;
        started_ = true;
        run = std::make_unique<ShippedGame>(emulator, partner, data.Path());
        ASSERT_TRUE(run->StepUntil([&] {
            const auto* gm = game::GameManager::Instance();
            return run->SceneLoaded("MainMenu") && gm && gm->RetrievedServerData();
        }));
        if (firstRun)
            phone.LogIn(partner, kDevice, [&](auto done) { return run->StepUntil(done); });
        ASSERT_TRUE(run->StepUntil([&] { return loaded_ > 0; })) << "the cloud load";
        game::TVLManager::Instance()->rewardTimeout = 0.5f;
    }
    /// Ends the run as a quit or a kill would: whatever is in flight is cut off.
    void Stop() {
        if (!run) return;
        // Failures are the point here: every error line is expected.
        for (const auto& line : run->world.LogCapture().Lines()) {
            if (line.level == engine::LogLevel::Error) run->world.ExpectError(line.text);
            if (line.level == engine::LogLevel::Warning) run->world.ExpectWarning(line.text);
        }
        run.reset();
    }
    bool Open(const std::string& scene) {
        game::SceneController::Instance()->SwitchScene(scene);
        const bool loaded = run->StepUntil([&] { return run->SceneLoaded(scene.c_str()); });
        run->world.Step(2);
        return loaded;
    }
    engine::SceneObject* Find(const std::string& scene, const std::string& path) {
        engine::Scene* s = run->world.GetEngine().Scenes().GetSceneByName(scene);
        return s ? s->Find(path) : nullptr;
    }
    bool Tap(const std::string& scene, const std::string& path) {
        engine::SceneObject* o = Find(scene, path);
        return o && o->GetComponent<engine::Button>()->Click();
    }
    /// The message popup's header and text, or "" when none is up.
    std::string Told() {
        const auto* gm = game::GameManager::Instance();
        if (!game::SceneController::Instance()->IsSceneOpen("MessagePopup")) return "";
        return gm->MsgPopupHeader() + ": " + gm->MsgPopupContent();
    }
    game::PlayerSave& Record() { return game::SaveManager::Instance()->PlayerSave(); }
    bool StepUntilCloudHas(const char* field, int value) {
        const std::string path = "/db/players/" + TVL().AccountID()->id + ".json";
        return run->StepUntil([&] {
            const Json copy = emulator.Json(path);
            return copy.is_object() && copy.value(field, 0) == value;
        });
    }
    game::TVLManager& TVL() { return *game::TVLManager::Instance(); }

    testing_support::RunningEmulator emulator;
    testing_support::RunningPartner partner;
    testing_support::PartnerPhone phone;
    testing_support::TempFolder data;
    std::unique_ptr<ShippedGame> run;

private:
    int loaded_ = 0;
    bool started_ = false;
    engine::ScopedConnection onLoaded_;
};

struct Screen {
    const char* name;
    int earned;  ///< the TVL at stake
    /// Logged in: puts what the payment needs in the record, and the cloud copy has it.
    std::function<void(MoneyCell&)> earn;
    /// From the menu: opens the screen with the TVL at stake and taps its pay button.
    std::function<void(MoneyCell&)> pay;
    /// The screen would offer the TVL again.
    std::function<bool(MoneyCell&)> offered;
};

const Screen kScreens[] = {
    {"TavloClaim", 2,
     [](MoneyCell& c) {
         c.TVL().AddSavedTVL(2);
         ASSERT_TRUE(c.StepUntilCloudHas("savedTVL", 2));
     },
     [](MoneyCell& c) {
         ASSERT_TRUE(c.Open("TVLLogin"));
         ASSERT_TRUE(c.Tap("TVLLogin", "Canvas/Panel/LoggedIn/ClaimButton"));
     },
     [](MoneyCell& c) { return c.TVL().SavedTVL().Get() > 0; }},
    {"WheelJackpot", 2, [](MoneyCell&) {},
     [](MoneyCell& c) {
         ASSERT_TRUE(c.Open("SpinWheel"));
         auto* spins = game::SpinWheelManager::Instance();
         ASSERT_TRUE(c.run->StepUntil([&] { return spins->WheelJackpot().size() == 2; }));
         ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"tvl","maxVal":2,"minVal":2,"chance":1})"));
         ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"coins","maxVal":20,"minVal":10,"chance":0})"));
         auto* wheel = c.run->world.GetEngine().FindObjectOfType<game::SpinController>();
         wheel->ShowSpinning();
         wheel->SetReward({"tvl", "tvl", 0});
         const std::string dialog = kJackpotDialog;
         ASSERT_TRUE(c.run->StepUntil([&] {
             const engine::SceneObject* o = c.Find("SpinWheel", dialog);
             return o && o->ActiveInHierarchy();
         }));
         ASSERT_TRUE(c.Tap("SpinWheel", dialog + "/Panel/LoggedIn/ClaimButton"));
     },
     [](MoneyCell& c) { return c.Record().wonJackpot > 0 || c.TVL().SavedTVL().Get() > 0; }},
    {"DailyReward", 5,
     [](MoneyCell& c) {
         auto* gm = game::GameManager::Instance();
         c.Record().dailyLastClaim = gm->CurrTime().AddSeconds(-25 * 3600.0).ToText();
     },
     [](MoneyCell& c) {
         ASSERT_TRUE(c.Open("MainMenu"));
         ASSERT_TRUE(c.run->StepUntil([&] {
             const engine::SceneObject* o = c.Find("DailyLogin", "Canvas/Panel/Reward/Amount");
             return o && o->GetComponent<engine::Text>()->text == "5";
         }));
         ASSERT_TRUE(c.Tap("DailyLogin", "Canvas/Panel/ClaimButton"));
     },
     [](MoneyCell&) { return game::DailyLoginController::IsDue(); }},
    {"PiggyBank", 25,
     [](MoneyCell& c) {
         auto* currency = game::CurrencyManager::Instance();
         currency->UpdateCurrency(game::CurrencyType::premium,
                                  600 - currency->GetCurrency(game::CurrencyType::premium));
         ASSERT_TRUE(c.StepUntilCloudHas("premium", 600));
     },
     [](MoneyCell& c) {
         ASSERT_TRUE(c.Open("Store"));
         ASSERT_TRUE(c.Tap("Store", "Canvas/PiggyBank/ClaimButton"));
     },
     [](MoneyCell&) { return !game::ItemManager::Instance()->ClaimedBank(); }},
};

struct Fault {
    const char* name;
    Json partner;          ///< on the reward route; null for none
    Json backend;          ///< on the backend, until the restart; null for none
    bool restartInFlight;  ///< the game is stopped while the payment is out
    const char* outcome;   ///< the journal entry's state after the restart
    bool reachesLedger;    ///< the partner pays it (a fault before the handler does not)
    const char* told;      ///< what the player is shown once the payment has ended
};

constexpr const char* kNotConfirmed = "Prepaid Rewards: Payment not confirmed: check the Tavlo app";

const Fault kFaults[] = {
    {"None", nullptr, nullptr, false, "paid", true, ""},
    {"Refused",
     {{"status", 500}, {"body", "down"}},
     nullptr,
     false,
     "refused",
     false,
     "Claim Error"},
    {"TimedOut", {{"latencyMs", 1500}}, nullptr, false, "unconfirmed", true, kNotConfirmed},
    {"DroppedBeforeTheHandler",
     {{"drop", true}},
     nullptr,
     false,
     "unconfirmed",
     false,
     kNotConfirmed},
    {"DroppedAfterTheHandler",
     {{"drop", true}, {"after", true}},
     nullptr,
     false,
     "unconfirmed",
     true,
     kNotConfirmed},
    {"AnHtml200AfterTheHandler",
     {{"status", 200}, {"body", "<html>oops</html>"}, {"after", true}},
     nullptr,
     false,
     "unconfirmed",
     true,
     kNotConfirmed},
    // Every cloud write fails from the tap on: the copy the next login reads is the stale one.
    {"PaidThenTheCloudWriteFails",
     nullptr,
     {{"prefix", "/db/players"}, {"method", "PUT"}, {"status", 500}},
     false,
     "paid",
     true,
     ""},
    {"RestartedInFlight", {{"latencyMs", 1500}}, nullptr, true, "unconfirmed", true, kNotConfirmed},
};

class MoneyScreenMatrixTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MoneyScreenMatrixTest, PaysAtMostOnceAndLosesNothingAcrossARestart) {
    const Screen& screen = kScreens[std::get<0>(GetParam())];
    const Fault& fault = kFaults[std::get<1>(GetParam())];
    MoneyCell c;
    c.partner.Json(platform::HttpMethod::Post, "/admin/pool", {{"tvl", 100000}});
    c.Start();
    screen.earn(c);
    if (HasFatalFailure()) return;
    if (!fault.partner.is_null()) {
        Json settings = fault.partner;
        settings["prefix"] = "/endpoints/reward";
        c.partner.SetFault(settings);
    }
    if (!fault.backend.is_null()) c.emulator.SetFault(fault.backend);
    screen.pay(c);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(c.run->StepUntil([&] { return c.TVL().IsRewarding(); })) << "the payment starts";
    std::string told;
    if (fault.restartInFlight) {
        // Stopped once the partner has the request, which it pays after its delay.
        ASSERT_TRUE(c.run->StepUntil([&] {
            return c.partner.Json(platform::HttpMethod::Get, "/admin/requests")
                       .value("/endpoints/reward", 0) > 0;
        }));
    } else {
        ASSERT_TRUE(c.run->StepUntil([&] { return !c.TVL().IsRewarding(); }));
        c.run->world.Step(5);
        told = c.Told();
    }
    c.Stop();
    c.emulator.Call(platform::HttpMethod::Delete, "/admin/faults");
    c.partner.Call(platform::HttpMethod::Delete, "/admin/faults");
    // A slow request still reaches the partner after the game has stopped waiting for it.
    if (fault.reachesLedger) {
        auto paid = [&] { return c.partner.PaidTVL() > 0; };
        for (int i = 0; i < 100 && !paid(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    c.Start();
    if (fault.restartInFlight) {
        ASSERT_TRUE(c.run->StepUntil([&] { return !c.Told().empty(); }));
        told = c.Told();
    }
    const auto& journal = c.Record().payments;
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].state, fault.outcome);
    EXPECT_EQ(journal[0].amount, screen.earned);
    EXPECT_EQ(c.partner.PaidTVL(), fault.reachesLedger ? screen.earned : 0) << "never twice";
    // Held back only by a sure refusal; otherwise paid, or told as not confirmed.
    EXPECT_EQ(screen.offered(c), std::string(fault.outcome) == "refused") << "offered again";
    if (*fault.told) {
        EXPECT_TRUE(told.starts_with(fault.told)) << told;
    } else {
        EXPECT_FALSE(told.starts_with("Claim Error") || told == kNotConfirmed) << told;
    }
    if (std::string(screen.name) == "PiggyBank") {
        EXPECT_EQ(game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::premium),
                  std::string(fault.outcome) == "refused" ? 600 : 100)
            << "the price is spent once, or given back once";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, MoneyScreenMatrixTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kScreens))),
                       ::testing::Range(0, static_cast<int>(std::size(kFaults)))),
    [](const auto& info) {
        return std::string(kScreens[std::get<0>(info.param)].name) + "_" +
               kFaults[std::get<1>(info.param)].name;
    });

}  // namespace
