// The TVL manager against the partner service stand-in and the backend emulator over
// loopback: login, balance, payments, saved TVL, logout, and how each failure ends.
#include "game/rewards/tvl_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/foundations/reference_clock.h"
#include "tests/support/tvl_account.h"
#include "tests/unit/core/save_test_support.h"
#include "tests/unit/rewards/partner_game.h"

namespace {

using game::TVLPaymentResult;
using game::TVLServerResponse;
using platform::Json;
using testing_support::PartnerGame;
using testing_support::PartnerGameOptions;
using testing_support::RunningEmulator;
using testing_support::RunningPartner;

// A reference clock the test moves, for the saved TVL's expiry.
struct TestClock {
    // Members are initialized in declaration order: the clock starts from now, and installed takes
    // the clock. Destruction runs in reverse, so installed goes before the clock it was given.
    // Keep the three in this order.
    platform::DateTime now = platform::DateTime::FromCivil(2026, 12, 24, 12);
    game::FixedClock clock{now};
    game::ScopedClock installed{clock};
    // Moves now and the clock together, so a test can write its next time and its expected dates
    // relative to clock.now.
    void Set(platform::DateTime t) {
        now = t;
        clock.SetCurrTime(t);
    }
};

// GoogleTest builds a new fixture for each test, so faults, links and ledger entries do not carry
// over between tests. The games are locals of the test bodies and are therefore destroyed before
// the two servers they hold references to.
class TVLManagerTest : public ::testing::Test {
protected:
    RunningEmulator emulator;
    RunningPartner partner;
};

TEST_F(TVLManagerTest, ALoginByDeviceIdLinksTheAccount) {
    PartnerGame game(emulator, partner);
    ASSERT_TRUE(game.Ready());
    int raised = 0;
    bool lastResult = false;
    engine::ScopedConnection onLogin = game.tvl->OnLogin.Sink().Connect([&](bool result) {
        ++raised;
        lastResult = result;
    });
    int calls = 0;
    const std::string account = partner.Link("PHONE-1");
    game.phone.WriteDeviceFile("PHONE-1");
    game.tvl->loginRequested = true;
    game.tvl->DeviceLogin([&](TVLServerResponse status, const std::string& error) {
        ++calls;
        EXPECT_EQ(status, TVLServerResponse::Success);
        EXPECT_EQ(error, "");
    });
    ASSERT_TRUE(game.StepUntil([&] { return calls > 0; }));
    EXPECT_TRUE(game.tvl->LoggedIn());
    EXPECT_EQ(game.tvl->AccountID()->id, account);
    EXPECT_FALSE(game.tvl->loginRequested);
    EXPECT_EQ(game.tvl->DeviceID(), "");
    EXPECT_EQ((std::pair{raised, lastResult}), (std::pair{1, true}));
    EXPECT_EQ(game::SaveManager::LoadFile<std::string>("phoneID", false), "PHONE-1");
    EXPECT_EQ(game::SaveManager::LoadFile<game::TVLAccountData>("loginDetails", true)->id, account);
    // The cloud had no copy of this account: local progress is uploaded.
    EXPECT_TRUE(game.StepUntil([&] {
        return game.world.LogCapture().Contains(engine::LogLevel::Info, "Making new player");
    }));
    game.world.Step(5);
    EXPECT_EQ(calls, 1);

    // Without loginRequested nothing happens at all.
    game.tvl->DeviceLogin([&](TVLServerResponse, const std::string&) { ++calls; });
    game.world.Step(5);
    EXPECT_EQ(calls, 1);
    const auto& sent = game.world.GetEngine().GetSystem<game::TVLService>()->SentRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/endpoints/login/device-id");
}

// Each fault of the service, on each request, ends as the failure table says, with its
// callback exactly once; a failed track changes nothing.
TEST_F(TVLManagerTest, EveryFaultOfEveryRequestEndsOnceAndAsItShould) {
    enum class Fault { TimeOut, Unauthorized, Status500, ErrorBody, Dropped };
    const Fault faults[] = {Fault::TimeOut, Fault::Unauthorized, Fault::Status500, Fault::ErrorBody,
                            Fault::Dropped};
    const char* kErrorBody = R"({"error":{"code":"E42","message":"Broken"}})";
    for (const Fault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        PartnerGameOptions options;
        options.tvlFields = R"(, "loginTimeout": 1, "balanceTimeout": 0.5, "rewardTimeout": 0.5)";
        if (fault == Fault::Unauthorized) options.secret = "wrong";
        RunningPartner service;
        PartnerGame game(emulator, service, options);
        ASSERT_TRUE(game.Ready());
        game.phone.WriteDeviceFile("PHONE-1");
        game::TVLManagerTestAccess::LogIn(service.Link("PHONE-1"));
        auto setFault = [&](const char* path) {
            switch (fault) {
                case Fault::TimeOut:
                    service.SetFault({{"prefix", path}, {"latencyMs", 1500}});
                    break;
                case Fault::Status500:
                    service.SetFault({{"prefix", path}, {"status", 500}});
                    break;
                case Fault::ErrorBody:
                    service.SetFault({{"prefix", path}, {"status", 200}, {"body", kErrorBody}});
                    break;
                case Fault::Dropped:
                    service.SetFault({{"prefix", path}, {"drop", true}});
                    break;
                case Fault::Unauthorized:
                    break;
            }
        };
        const bool transport = fault != Fault::ErrorBody;

        // Login.
        setFault("/endpoints/login");
        int loginCalls = 0;
        std::string loginError;
        game.tvl->loginRequested = true;
        game.tvl->DeviceLogin([&](TVLServerResponse status, const std::string& error) {
            ++loginCalls;
            EXPECT_EQ(status, TVLServerResponse::Failed);
            loginError = error;
        });
        ASSERT_TRUE(game.StepUntil([&] { return loginCalls > 0; }));
        EXPECT_TRUE(game.PopupShown("Login Error"));
        EXPECT_EQ(game.gm->MsgPopupContent(), transport ? loginError : "E42 Broken");
        if (!transport) {
            EXPECT_EQ(loginError, kErrorBody);
        }
        EXPECT_FALSE(game.tvl->loginRequested);
        EXPECT_TRUE(game.tvl->LoggedIn());  // still the account of before
        game.ClosePopup();

        // Balance: no error-text rule, so an error body is a balance of 0.
        setFault("/endpoints/balance");
        int balanceCalls = 0;
        std::string balanceError = "unset";
        game.tvl->GetTVLBalance([&](double balance, const std::string& error) {
            ++balanceCalls;
            EXPECT_EQ(balance, 0);
            balanceError = error;
        });
        ASSERT_TRUE(game.StepUntil([&] { return balanceCalls > 0; }));
        EXPECT_EQ(balanceError.empty(), !transport);
        EXPECT_EQ(game.PopupShown("Claim Error"), transport);
        if (transport) game.ClosePopup();

        // Reward: a sure refusal gives the saved TVL back; a time-out or a dropped connection
        // may have paid, so it stays paid out and the player is told so.
        setFault("/endpoints/reward");
        game.tvl->ClearSavedTVL(false);
        game.tvl->AddSavedTVL(2);
        int rewardCalls = 0;
        TVLPaymentResult result = TVLPaymentResult::Success;
        EXPECT_TRUE(game.tvl->GiveTVLReward(4,
                                            [&](TVLPaymentResult r, const std::string&) {
                                                ++rewardCalls;
                                                result = r;
                                            },
                                            {.purpose = game::TVLPurpose::Claim}));
        EXPECT_TRUE(game.tvl->IsRewarding());
        ASSERT_TRUE(game.StepUntil([&] { return rewardCalls > 0; }));
        const bool maybePaid = fault == Fault::TimeOut || fault == Fault::Dropped;
        EXPECT_EQ(result,
                  maybePaid ? TVLPaymentResult::FailedMaybePaid : TVLPaymentResult::FailedNotPaid);
        EXPECT_FALSE(game.tvl->IsRewarding());
        EXPECT_EQ(game.saves->PlayerSave().savedTVL, maybePaid ? 0 : 2);
        EXPECT_EQ(game.saves->PlayerSave().claimedAccrued, maybePaid);
        ASSERT_EQ(game.saves->PlayerSave().payments.size(), 1u);
        EXPECT_EQ(game.saves->PlayerSave().payments[0].state,
                  maybePaid ? "unconfirmed" : "refused");
        EXPECT_TRUE(game.PopupShown(maybePaid ? "Prepaid Rewards" : "Claim Error"));
        if (maybePaid) {
            EXPECT_EQ(game.gm->MsgPopupContent(), game::kPaymentNotConfirmed);
        } else if (!transport) {
            EXPECT_EQ(game.gm->MsgPopupContent(), "E42: Broken");
        }
        game.ClosePopup();

        // Track: fire and forget.
        setFault("/endpoints/track");
        const int errors = game.Errors();
        game.tvl->TrackLogin();
        game.StepUntil([] { return false; }, 1.7);
        EXPECT_FALSE(game.scenes->IsSceneOpen("MessagePopup"));
        EXPECT_TRUE(game.tvl->LoggedIn());
        EXPECT_EQ(game.Errors(), errors);

        game.world.Step(5);
        EXPECT_EQ((std::tuple{loginCalls, balanceCalls, rewardCalls}), (std::tuple{1, 1, 1}));
        // A time-out leaves the service to finish: the payment the game gave up on was made.
        EXPECT_EQ(service.Ledger().size(), fault == Fault::TimeOut ? 1u : 0u);
        game.ExpectErrorsSoFar();
    }
}

TEST_F(TVLManagerTest, APaymentLoggedOutOrWhileAnotherIsInFlightDoesNotStart) {
    PartnerGame game(emulator, partner);
    ASSERT_TRUE(game.Ready());
    game.world.ExpectError("TVL: Not logged in");
    int calls = 0;
    TVLPaymentResult result = TVLPaymentResult::Success;
    std::string text;
    auto count = [&](TVLPaymentResult r, const std::string& t) {
        ++calls;
        result = r;
        text = t;
    };
    // Not started means no callback: a caller that refunds on "false" refunds once.
    EXPECT_FALSE(game.tvl->GiveTVLReward(3, count));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(game.tvl->IsRewarding());

    game.LogIn();
    EXPECT_FALSE(game.tvl->GiveTVLReward(0, count));
    EXPECT_EQ(calls, 0);
    partner.SetFault({{"prefix", "/endpoints/reward"}, {"latencyMs", 300}});
    int dropped = 0;
    EXPECT_TRUE(game.tvl->GiveTVLReward(3, count));
    EXPECT_FALSE(
        game.tvl->GiveTVLReward(1, [&](TVLPaymentResult, const std::string&) { ++dropped; }));
    ASSERT_TRUE(game.StepUntil([&] { return calls > 0; }));
    game.world.Step(5);
    EXPECT_EQ((std::tuple{calls, dropped, result}), (std::tuple{1, 0, TVLPaymentResult::Success}));
    ASSERT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(partner.Ledger()[0]["reward"], 3.0);
}

// The manager does a successful payment's bookkeeping itself, before the callback and
// whether or not anyone listens.
TEST_F(TVLManagerTest, APaidClaimZeroesTheSavedTVLInMemoryAndInTheRecord) {
    PartnerGame game(emulator, partner);
    ASSERT_TRUE(game.Ready());
    const std::string account = game.LogIn();
    game.tvl->AddSavedTVL(2);
    // Listeners (the menu refreshes on it) already see the record as the claim left it.
    int rewardDone = 0;
    std::pair<int, bool> seen{-1, false};
    engine::ScopedConnection onRewardDone = game::TVLManager::OnRewardDone.Sink().Connect([&] {
        ++rewardDone;
        seen = {game.tvl->SavedTVL().Get(), game.saves->PlayerSave().claimedAccrued};
    });
    bool calledBack = false;
    EXPECT_TRUE(game.tvl->GiveTVLReward(
        4 + 2, [&](TVLPaymentResult, const std::string&) { calledBack = rewardDone == 1; },
        {.purpose = game::TVLPurpose::Wheel, .wheelJackpot = 4}));
    ASSERT_TRUE(game.StepUntil([&] { return rewardDone > 0; }));
    onRewardDone.Disconnect();
    EXPECT_EQ(seen, (std::pair{0, true}));
    EXPECT_TRUE(calledBack) << "the caller hears of it after the listeners";
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 0);
    EXPECT_EQ(game.saves->PlayerSave().savedTVL, 0);
    EXPECT_TRUE(game.saves->PlayerSave().claimedAccrued);
    EXPECT_EQ(game.saves->PlayerSave().dailyWheelClaimed, 6);
    EXPECT_TRUE(game::SaveManager::LoadFile<game::PlayerSave>("playerData", false)->claimedAccrued);
    ASSERT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(partner.Ledger()[0]["user_id"], account);
    EXPECT_EQ(partner.Ledger()[0]["reward"], 6.0);
    // The cloud copy follows.
    EXPECT_TRUE(game.StepUntil([&] {
        const Json j = emulator.Json("/db/players/" + account + ".json");
        return j.is_object() && j.value("claimedAccrued", false);
    }));

    // TVL saved after the claim (a later failed wheel payment) can be claimed again.
    game.tvl->AddSavedTVL(1);
    EXPECT_FALSE(game.saves->PlayerSave().claimedAccrued);
    game.saves->LoadPlayer(game.saves->PlayerSave());
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 1);
}

TEST_F(TVLManagerTest, SavedTVLIsCappedAndExpires) {
    PartnerGame game(emulator, partner);
    TestClock clock;
    game.tvl->AddSavedTVL(5);
    // 5 is cut to the cap of 3.
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 3);
    EXPECT_EQ(game.tvl->ExpirationDate(), clock.now.AddDays(3));
    clock.Set(clock.now.AddDays(1));
    // A day later, 3 + 1 is cut to 3 again, but the expiry still moves: from 27 December 12:00 to
    // 28 December 12:00, three days after the latest addition.
    game.tvl->AddSavedTVL(1);
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 3);
    EXPECT_EQ(game.tvl->ExpirationDate(), clock.now.AddDays(3));
    EXPECT_EQ(game.saves->PlayerSave().accruedExpiry, clock.now.AddDays(3).ToText());
    EXPECT_EQ(game.saves->PlayerSave().savedTVL, 3);

    clock.Set(clock.now.AddDays(3));  // exactly the expiry: not yet after it
    game.tvl->CheckSavedTVL();
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 3);
    clock.Set(clock.now.AddSeconds(1));
    game.tvl->CheckSavedTVL();
    // The second check finds nothing left to expire, so "Expired TVL" is logged once, as counted
    // below.
    game.tvl->CheckSavedTVL();
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 0);
    EXPECT_EQ(game.saves->PlayerSave().savedTVL, 0);
    int expired = 0;
    for (const auto& line : game.world.LogCapture().Lines()) expired += line.text == "Expired TVL";
    EXPECT_EQ(expired, 1);

    // A record marked claimed gives no saved TVL, whatever its field says.
    game::PlayerSave claimed = game.saves->PlayerSave();
    claimed.savedTVL = 3;
    claimed.claimedAccrued = true;
    game.saves->LoadPlayer(claimed);
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 0);
    EXPECT_EQ(game.saves->PlayerSave().savedTVL, 0);
}

TEST_F(TVLManagerTest, ThresholdAndTestSwitch) {
    PartnerGame game(emulator, partner);
    // The comparison is strict: a balance equal to the threshold of 5000 is not above it, while
    // 5000.5 is.
    EXPECT_FALSE(game.tvl->IsBalanceAboveThreshold(5000));
    EXPECT_TRUE(game.tvl->IsBalanceAboveThreshold(5000.5));
    // With the switch on, no balance passes the threshold, and a balance query answers 0 without
    // an error.
    game.tvl->testNoTVL = true;
    EXPECT_FALSE(game.tvl->IsBalanceAboveThreshold(1e9));
    int calls = 0;
    game.tvl->GetTVLBalance([&](double balance, const std::string& error) {
        ++calls;
        EXPECT_EQ(balance, 0);
        EXPECT_EQ(error, "");
    });
    EXPECT_EQ(calls, 1);  // at once, without a request
    EXPECT_TRUE(game.world.GetEngine().GetSystem<game::TVLService>()->SentRequests().empty());

    ASSERT_TRUE(game.Ready());
    emulator.Call(platform::HttpMethod::Put, "/db/tvlValues/tvlThreshold.json",
                  R"({"id":"tvlThreshold","val":70})");
    // The new value arrives some frames later, so the cap is polled until it is 70.
    game.tvl->GetTvlThreshold();
    EXPECT_TRUE(game.StepUntil([&] { return game.tvl->TvlCap() == 70; }));
    emulator.SetFault({{"prefix", "/db/tvlValues"}, {"status", 500}});
    game.tvl->GetTvlThreshold();
    // A failed read has no callback to wait for, so half a second is simply let pass; the cap must
    // keep the last value read, 70, and not fall back to 5000.
    game.StepUntil([] { return false; }, 0.5);
    EXPECT_EQ(game.tvl->TvlCap(), 70);
    game.ExpectErrorsSoFar();
}

// The account id keys the cloud save: one that could name another node is refused.
TEST_F(TVLManagerTest, AnUnsafeAccountIdIsALoginError) {
    PartnerGame game(emulator, partner);
    ASSERT_TRUE(game.Ready());
    game.phone.WriteDeviceFile("PHONE-1");
    // The empty id, characters with a meaning in a database path, and a control character. In the
    // last one the escape ends at 01 because z is not a hex digit; a letter from a to f there
    // would become part of it.
    for (const std::string id : {"", "/", ".", "$", "#", "[", "]", "a/b", "a\x01z"}) {
        SCOPED_TRACE(id);
        // The service answers with status 200 and a well-formed body, so it is the id alone that
        // makes the login fail.
        partner.SetFault(
            {{"prefix", "/endpoints/login"}, {"status", 200}, {"body", Json{{"id", id}}.dump()}});
        int calls = 0;
        game.tvl->loginRequested = true;
        game.tvl->DeviceLogin([&](TVLServerResponse status, const std::string&) {
            ++calls;
            EXPECT_EQ(status, TVLServerResponse::Failed);
        });
        ASSERT_TRUE(game.StepUntil([&] { return calls > 0; }));
        EXPECT_FALSE(game.tvl->LoggedIn());
        EXPECT_TRUE(game.PopupShown("Login Error"));
        game.ClosePopup();
    }
    EXPECT_FALSE(game::SaveManager::HasFile("loginDetails"));
    // The emulator answers "null" for an empty node, so none of these ids led to a player record
    // in the cloud.
    EXPECT_EQ(emulator.Call(platform::HttpMethod::Get, "/db/players.json").body, "null");
}

// After a logout, and after a login by another account, nothing of the old account stays in
// the managers; the same account keeps its local progress.
TEST_F(TVLManagerTest, AnotherAccountOrALogoutStartsAFreshPlayer) {
    PartnerGame game(emulator, partner);
    TestClock clock;
    ASSERT_TRUE(game.Ready());
    game.LogIn("PHONE-A");
    ASSERT_TRUE(game.StepUntilLogged("Saved user inventory"));
    auto dirty = [&] {
        game.tvl->AddSavedTVL(2);  // saved to the cloud too
        game.saves->PlayerSave().coins = 777;
        game.saves->SavePlayerData(true);
    };
    dirty();
    int loaded = 0;
    engine::ScopedConnection onLoaded =
        game::CloudManager::OnPlayerLoaded.Sink().Connect([&] { ++loaded; });
    game.tvl->loginRequested = true;
    game.tvl->DeviceLogin();  // the same phone and account again
    ASSERT_TRUE(game.StepUntil([&] { return !game.tvl->loginRequested; }));
    EXPECT_EQ(game.saves->PlayerSave().coins, 777);  // local progress, until the cloud copy
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 2);
    ASSERT_TRUE(game.StepUntil([&] { return loaded == 1; }));
    EXPECT_EQ(game.saves->PlayerSave().coins, 100);  // the cloud copy won
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 2);

    game.saves->PlayerSave().coins = 555;
    partner.Link("PHONE-B");
    game.phone.WriteDeviceFile("PHONE-B");  // another account on this phone
    game.tvl->loginRequested = true;
    game.tvl->DeviceLogin();
    ASSERT_TRUE(game.StepUntil([&] { return !game.tvl->loginRequested; }));
    EXPECT_EQ(game.saves->PlayerSave().coins, 100);
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 0);
    EXPECT_EQ(game.tvl->ExpirationDate(), platform::DateTime::MinValue());
    ASSERT_TRUE(game.StepUntil([&] { return loaded == 2; }));
    onLoaded.Disconnect();

    dirty();
    int loggedOut = 0;
    engine::ScopedConnection onLogout =
        game.tvl->OnLogin.Sink().Connect([&](bool result) { loggedOut += !result; });
    game.tvl->LogOut();
    EXPECT_FALSE(game.tvl->LoggedIn());
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(game::SaveManager::HasFile("phoneID"));
    EXPECT_EQ(game.saves->PlayerSave().coins, 100);
    EXPECT_EQ(game.tvl->SavedTVL().Get(), 0);
    EXPECT_EQ(game.tvl->ExpirationDate(), platform::DateTime::MinValue());
}

}  // namespace

namespace {

// Without a device id the Tavlo app (or its store page) opens; coming back still unlinked
// shows "Failed Login".
TEST_F(TVLManagerTest, ALoginWithoutADeviceIdSendsThePlayerToTheTavloApp) {
    platform::Android::SetLauncher(nullptr);
    PartnerGame game(emulator, partner);
    ASSERT_TRUE(game.Ready());
    game.tvl->loginRequested = true;
    int calls = 0;
    // No device file was written, so there is no id to log in with. The call opens the store page,
    // sends no request and leaves loginRequested set, since the attempt is still waiting for the
    // player to return.
    game.tvl->DeviceLogin([&](TVLServerResponse, const std::string&) { ++calls; });
    const auto* launcher = platform::Android::DesktopLauncher();
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->OpenedUrls(),
              std::vector<std::string>{"market://details?id=com.tavlo.android"});
    EXPECT_TRUE(game.tvl->loginRequested);
    // Coming back ends the waiting attempt. Still without an id, it shows the popup, and the
    // callback passed to DeviceLogin is not called.
    game.tvl->OnApplicationFocus(true);
    game.world.Step(3);
    EXPECT_TRUE(game.PopupShown("Failed Login"));
    EXPECT_EQ(game.gm->MsgPopupContent(), "Unable to link to app");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(game.world.GetEngine().GetSystem<game::TVLService>()->SentRequests().empty());
}

// The Tavlo app may link the phone before the game has even lost the focus: the login started
// on leaving is the only one, however the focus changes while it is under way.
TEST_F(TVLManagerTest, FocusChangesDuringALoginStartNoOther) {
    PartnerGame game(emulator, partner);
    ASSERT_TRUE(game.Ready());
    partner.Link("PHONE-1");
    game.phone.WriteDeviceFile("PHONE-1");
    partner.SetFault({{"prefix", "/endpoints/login"}, {"latencyMs", 300}});
    int logins = 0;
    engine::ScopedConnection onLogin =
        game.tvl->OnLogin.Sink().Connect([&](bool result) { logins += result; });
    game.tvl->loginRequested = true;
    game.tvl->OnApplicationFocus(false);
    game.world.Step();
    game.tvl->OnApplicationFocus(true);
    ASSERT_TRUE(game.StepUntil([&] { return game.tvl->LoggedIn(); }));
    game.world.Step(5);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(game.world.GetEngine().GetSystem<game::TVLService>()->SentRequests().size(), 1u);
}

// A login that ended (here refused: the phone was not linked yet) leaves the next return from
// the Tavlo app free to log in.
TEST_F(TVLManagerTest, AfterAnEndedLoginTheNextReturnFromTheTavloAppLogsIn) {
    PartnerGame game(emulator, partner);
    ASSERT_TRUE(game.Ready());
    game.phone.WriteDeviceFile("PHONE-1");
    int failed = 0;
    engine::ScopedConnection onLogin =
        game.tvl->OnLogin.Sink().Connect([&](bool result) { failed += !result; });
    game.tvl->loginRequested = true;
    game.tvl->DeviceLogin();
    ASSERT_TRUE(game.StepUntil([&] { return failed == 1; }));
    game.world.ExpectError("Login Error");
    partner.Link("PHONE-1");
    game.tvl->loginRequested = true;
    game.tvl->OnApplicationFocus(true);
    EXPECT_TRUE(game.StepUntil([&] { return game.tvl->LoggedIn(); }));
}

// Saved TVL that expired while the game was closed is dropped at the next start by the server's
// time, which arrives after the managers have started: before it the clock reads nothing.
TEST(TVLManagerStartTest, SavedTVLIsJudgedExpiredAtStartByTheServerTime) {
    struct Case {
        const char* name;
        const char* serverTime;  ///< of the second start; the TVL was saved on 12-20, for 3 days
        int kept;
    };
    const Case cases[] = {
        {"within its days", "2026-12-22T12:00:00Z", 2},
        {"past them", "2026-12-24T12:00:00Z", 0},
    };
    const std::string scene =
        save_test::BootScene(save_test::kStartingItems, "default", save_test::kGateManagers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save_test::TempDataFolder folder;
        {
            save_test::GameRun saved(folder, scene, "2026-12-20T12:00:00Z");
            saved.Boot();
            ASSERT_TRUE(saved.World().StepUntil(
                [] { return game::ReferenceClock::Get().HasServerTime(); }, 5));
            game::TVLManager::Instance()->AddSavedTVL(2);
        }
        save_test::GameRun later(folder, scene, c.serverTime);
        later.Boot();
        ASSERT_TRUE(
            later.World().StepUntil([] { return game::ReferenceClock::Get().HasServerTime(); }, 5));
        later.World().Step(3);
        EXPECT_EQ(game::TVLManager::Instance()->SavedTVL().Get(), c.kept);
        EXPECT_EQ(game::SaveManager::Instance()->PlayerSave().savedTVL, c.kept);
    }
}

}  // namespace
