// The main menu as it ships: the once-per-run reads, the best score, the badges, the automatic
// login and the daily offer, read from what the player sees and from the stand-ins.
#include <gtest/gtest.h>

#include "engine/core/draw_list.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/rewards/tvl_manager.h"
#include "game/rewards/tvl_service.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "game/ui/main_menu_controller.h"
#include "tests/unit/ui/menu_game.h"

namespace {

using game::CurrencyType;
using testing_support::MenuGame;

constexpr const char* kBankRead = R"({"id":"piggyBankCost")";

int BanksInCatalogue() {
    int n = 0;
    for (const game::ItemData* item : game::ItemManager::Instance()->ItemDB())
        n += item->ID() == game::MainMenuController::kPiggyBankId;
    return n;
}

void SetBalance(CurrencyType type, int amount) {
    game::CurrencyManager* currency = game::CurrencyManager::Instance();
    currency->UpdateCurrency(type, -currency->GetCurrency(type));
    currency->UpdateCurrency(type, amount);
}

// Whether the renderer is given the object (it and its parents active).
bool Drawn(MenuGame& m, const char* path) {
    const auto list = engine::BuildDrawList(m.game.world.GetEngine());
    return engine::FindDrawItem(list, path) != nullptr;
}

// Whether anything of the loading spinner is drawn.
bool SpinnerDrawn(MenuGame& m) {
    for (const engine::DrawItem& item : engine::BuildDrawList(m.game.world.GetEngine()))
        if (item.object && item.object->GetScene()->Name() == "LoadingSpinnerScene") return true;
    return false;
}

TEST(MainMenuTest, AFirstStartReadsTheBankOnceBehindTheSpinnerAndALaterVisitReadsNothing) {
    MenuGame m([](MenuGame& g) {
        g.game.emulator.SetFault({{"prefix", "/db/dynamicCost"}, {"latencyMs", 700}});
    });
    ASSERT_TRUE(m.game.StepUntil([&] { return m.game.SceneLoaded("MainMenu"); }));
    m.game.world.Step(3);
    EXPECT_FALSE(game::GameManager::Instance()->RetrievedServerData());
    EXPECT_TRUE(MenuGame::Scenes()->IsSceneOpen("LoadingSpinnerScene")) << "held for the read";
    ASSERT_TRUE(m.AtMenu());
    EXPECT_EQ(BanksInCatalogue(), 1);
    EXPECT_EQ(m.CountLogged(kBankRead), 1);
    // "highscore" is made with 0 on the first visit.
    ASSERT_TRUE(game::SaveManager::HasFile("highscore"));
    EXPECT_EQ(game::SaveManager::LoadFile<float>("highscore", false), 0.0f);
    EXPECT_EQ(m.TextOf("MainMenu", "Canvas/Best/Value"), "0");

    ASSERT_TRUE(m.Open("Store"));
    ASSERT_TRUE(m.Open("MainMenu"));
    m.game.world.Step(30);
    EXPECT_EQ(m.CountLogged(kBankRead), 1) << "a later visit reads nothing";
    EXPECT_EQ(BanksInCatalogue(), 1);
    EXPECT_FALSE(MenuGame::Scenes()->IsSceneOpen("LoadingSpinnerScene"));
}

TEST(MainMenuTest, AFailedBankReadIsTriedAgainOnTheNextVisitAndAddsTheBankOnce) {
    MenuGame m([](MenuGame& g) {
        g.game.emulator.SetFault({{"prefix", "/db/dynamicCost"}, {"status", 500}});
    });
    ASSERT_TRUE(m.game.StepUntil([&] { return m.Logged("MainMenu: Unable to get piggybank"); }));
    for (const auto& line : m.game.world.LogCapture().Lines())
        if (line.level == engine::LogLevel::Error) m.game.world.ExpectError(line.text);
    EXPECT_FALSE(game::GameManager::Instance()->RetrievedServerData());
    EXPECT_EQ(BanksInCatalogue(), 0);
    EXPECT_TRUE(m.game.emulator.Call(platform::HttpMethod::Delete, "/admin/faults").Ok());
    ASSERT_TRUE(m.Open("MainMenu"));
    ASSERT_TRUE(m.AtMenu());
    EXPECT_EQ(BanksInCatalogue(), 1);
}

TEST(MainMenuTest, TheBestScoreIsShownRounded) {
    MenuGame m;
    ASSERT_TRUE(m.AtMenu());
    const std::pair<float, const char*> cases[] = {
        {1234.6f, "1235"}, {1234.4f, "1234"}, {0.5f, "1"}, {0.0f, "0"}};
    for (const auto& [best, shown] : cases) {
        game::SaveManager::SaveData(best, "highscore", false);
        ASSERT_TRUE(m.Open("MainMenu"));
        EXPECT_EQ(m.TextOf("MainMenu", "Canvas/Best/Value"), shown) << best;
    }
}

TEST(MainMenuTest, EachBadgeShowsWhereSomethingWaits) {
    MenuGame m;
    ASSERT_TRUE(m.AtMenu());
    struct Case {
        const char* name;
        int coins, gems, spins;
        bool wheel, store;
    };
    // Beside what a player starts with, the cheapest coin item is 500, the cheapest gem item 5.
    const Case cases[] = {
        {"nothing affordable", 100, 0, 0, false, false},
        {"a coin item", 500, 0, 0, false, true},
        {"a gem item, not bought with coins", 30, 0, 0, false, false},
        {"a gem item", 0, 5, 0, false, true},
        {"a spin", 0, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBalance(CurrencyType::coins, c.coins);
        SetBalance(CurrencyType::premium, c.gems);
        game::SpinWheelManager::Instance()->PlayerSave().spins = c.spins;
        ASSERT_TRUE(m.Open("MainMenu"));
        EXPECT_EQ(Drawn(m, "Canvas/Buttons/WheelButton/Badge"), c.wheel);
        EXPECT_EQ(Drawn(m, "Canvas/Buttons/StoreButton/Badge"), c.store);
        EXPECT_TRUE(Drawn(m, "Canvas/PartnerButton/Badge")) << "logged out";
    }
    // Logged in, the partner badge says only that TVL waits to be claimed.
    m.LogIn();
    ASSERT_TRUE(m.Open("MainMenu"));
    EXPECT_FALSE(Drawn(m, "Canvas/PartnerButton/Badge"));
    game::TVLManager* tvl = game::TVLManager::Instance();
    tvl->AddSavedTVL(1);
    ASSERT_TRUE(m.Open("MainMenu"));
    EXPECT_TRUE(Drawn(m, "Canvas/PartnerButton/Badge"));
    // A claim paid while the menu is open refreshes it.
    ASSERT_TRUE(tvl->GiveTVLReward(1, nullptr, {.purpose = game::TVLPurpose::Claim}));
    EXPECT_TRUE(m.game.StepUntil([&] { return !Drawn(m, "Canvas/PartnerButton/Badge"); }));
}

// A daily check's balance read can still be out when the player comes back to the menu: the
// next check waits for the same answer and shares the spinner the first one showed, so the
// offer opens once (a second open or a second spinner is a warning, which fails the test).
TEST(MainMenuTest, ADailyCheckStillWaitingSharesTheSpinnerWithTheNextOne) {
    MenuGame m;
    ASSERT_TRUE(m.AtMenu());
    m.LogIn();
    m.partner.SetFault({{"prefix", "/endpoints/balance"}, {"latencyMs", 1500}});
    const auto balanceReads = [&] {
        int n = 0;
        for (const auto& sent :
             m.game.world.GetEngine().GetSystem<game::TVLService>()->SentRequests())
            n += sent.path == game::TVLService::kBalancePath;
        return n;
    };
    const int before = balanceReads();
    ASSERT_TRUE(m.Open("MainMenu"));
    ASSERT_TRUE(m.Open("MainMenu"));
    EXPECT_EQ(balanceReads() - before, 1);
    EXPECT_TRUE(m.game.StepUntil([&] {
        return m.game.SceneLoaded("DailyLogin") &&
               !MenuGame::Scenes()->IsSceneOpen("LoadingSpinnerScene");
    }));
}

TEST(MainMenuTest, APhoneThatLoggedInBeforeLogsInAtStartAndIsTracked) {
    MenuGame m([](MenuGame& g) {
        g.partner.Link("PHONE-7");
        g.WriteDeviceFile("PHONE-7");
        game::SaveManager::SaveData(std::string("PHONE-7"), "phoneID", false);
    });
    ASSERT_TRUE(m.AtMenu());
    ASSERT_TRUE(m.game.StepUntil([] { return game::TVLManager::Instance()->LoggedIn(); }));
    ASSERT_TRUE(m.game.StepUntil(
        [&] { return m.partner.Json(platform::HttpMethod::Get, "/admin/tracks").size() == 1; }));
    EXPECT_FALSE(Drawn(m, "Canvas/PartnerButton/Badge"));
}

TEST(MainMenuTest, TheDailyOfferOpensADayAfterTheLastClaimByServerTimeAndPaysTheServersAmount) {
    MenuGame m;
    ASSERT_TRUE(m.AtMenu());
    m.LogIn();
    game::GameManager* gm = game::GameManager::Instance();
    game::PlayerSave& record = game::SaveManager::Instance()->PlayerSave();

    record.dailyLastClaim = gm->CurrTime().AddSeconds(-23 * 3600.0).ToText();
    ASSERT_TRUE(m.Open("MainMenu"));
    m.game.world.Step(30);
    EXPECT_TRUE(m.Logged("Daily already claimed"));
    EXPECT_FALSE(MenuGame::Scenes()->IsSceneOpen("DailyLogin"));

    record.dailyLastClaim = gm->CurrTime().AddSeconds(-25 * 3600.0).ToText();
    ASSERT_TRUE(m.Open("MainMenu"));
    ASSERT_TRUE(m.game.StepUntil([&] { return m.game.SceneLoaded("DailyLogin"); }));
    // The server's amount, on show once its read is in.
    ASSERT_TRUE(m.game.StepUntil(
        [&] { return m.TextOf("DailyLogin", "Canvas/Panel/Reward/Amount") == "5"; }));
    EXPECT_FALSE(m.Shown("DailyLogin", "Canvas/Panel/Spinner"));
    auto* claim = m.Find("DailyLogin", "Canvas/Panel/ClaimButton")->GetComponent<engine::Button>();
    ASSERT_TRUE(claim->Click());
    ASSERT_TRUE(m.game.StepUntil([&] { return m.Logged("Logged claimDailyTokens amount 5"); }));
    const platform::Json ledger = m.partner.Ledger();
    ASSERT_EQ(ledger.size(), 1u) << ledger.dump();
    EXPECT_EQ(ledger[0]["reward"], 5);
    EXPECT_TRUE(m.game.StepUntil([] { return !MenuGame::Scenes()->IsSceneOpen("DailyLogin"); }));
    EXPECT_EQ(gm->MsgPopupHeader(), "Prepaid Rewards Claimed");
    const auto claimed = platform::DateTime::Parse(record.dailyLastClaim);
    ASSERT_TRUE(claimed);
    EXPECT_GT(claimed->AddSeconds(60), gm->CurrTime()) << "the claim is dated now";
}

// A due daily offer opens only while the pool is above its threshold (5000), and never with the
// debug switch "no TVL" on, which makes the pool count as empty.
TEST(MainMenuTest, TheDailyOfferOpensOnlyAboveThePoolsThreshold) {
    MenuGame m;
    ASSERT_TRUE(m.AtMenu());
    m.LogIn();
    struct Case {
        const char* name;
        bool noTvl;
        double pool;
        bool opens;
    };
    const Case cases[] = {
        {"the no-TVL switch on", true, 100000, false},
        {"a pool at the threshold", false, 5000, false},
        {"a pool just above it", false, 5001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::TVLManager::Instance()->testNoTVL = c.noTvl;
        m.partner.Json(platform::HttpMethod::Post, "/admin/pool", {{"tvl", c.pool}});
        game::SaveManager::Instance()->PlayerSave().dailyLastClaim =
            game::GameManager::Instance()->CurrTime().AddSeconds(-25 * 3600.0).ToText();
        ASSERT_TRUE(m.Open("MainMenu"));
        if (c.opens) {
            EXPECT_TRUE(m.game.StepUntil([&] { return m.game.SceneLoaded("DailyLogin"); }));
        } else {
            m.game.world.RunFor(3);
            EXPECT_FALSE(MenuGame::Scenes()->IsSceneOpen("DailyLogin"));
        }
    }
    EXPECT_EQ(m.partner.Ledger().size(), 0u);
}

// The spinner is shared with the Tavlo login: the daily check puts it up only when nobody has,
// and takes down only the one it put up.
TEST(MainMenuTest, TheDailyCheckHidesOnlyTheSpinnerItShowed) {
    MenuGame m;
    ASSERT_TRUE(m.AtMenu());
    m.LogIn();
    game::TVLManager* tvl = game::TVLManager::Instance();

    // Its own: up while the balance is read, gone with the answer.
    m.partner.SetFault({{"prefix", "/endpoints/balance"}, {"latencyMs", 600}});
    ASSERT_TRUE(m.Open("MainMenu"));
    // The spinner's scene loads over a few frames, more of them on a busy machine.
    EXPECT_TRUE(m.game.StepUntil([&] {
        return SpinnerDrawn(m) && !MenuGame::Scenes()->IsSceneOpen("DailyLogin");
    })) << "while the balance is read";
    ASSERT_TRUE(m.game.StepUntil([&] { return m.game.SceneLoaded("DailyLogin"); }));
    EXPECT_TRUE(m.game.StepUntil([&] { return !SpinnerDrawn(m); }));
    MenuGame::Scenes()->CloseSceneAsync("DailyLogin");
    ASSERT_TRUE(m.partner.Call(platform::HttpMethod::Delete, "/admin/faults").Ok());

    // The login's: the check's answer leaves it up, the login's end takes it down.
    m.partner.SetFault({{"prefix", "/endpoints/login"}, {"latencyMs", 2500}});
    bool loginEnded = false;
    const engine::ScopedConnection login =
        tvl->OnLogin.Sink().Connect([&](bool) { loginEnded = true; });
    tvl->loginRequested = true;
    tvl->DeviceLogin();
    ASSERT_TRUE(m.game.StepUntil([&] { return SpinnerDrawn(m); })) << "the login's";
    ASSERT_FALSE(loginEnded);
    ASSERT_TRUE(m.Open("MainMenu"));
    ASSERT_TRUE(m.game.StepUntil([&] { return m.game.SceneLoaded("DailyLogin"); }));
    m.game.world.Step(5);
    ASSERT_FALSE(loginEnded);
    EXPECT_TRUE(SpinnerDrawn(m)) << "the login is still under way";
    EXPECT_TRUE(m.game.StepUntil([&] { return loginEnded && !SpinnerDrawn(m); }));
}

// A logout starts a fresh local player: every pill of the currency bar shows its balances.
TEST(MainMenuTest, AfterALogoutTheCurrencyBarShowsTheFreshPlayersBalances) {
    MenuGame m;
    ASSERT_TRUE(m.AtMenu());
    game::SpinWheelManager* spins = game::SpinWheelManager::Instance();
    spins->AddSpin(7 - spins->PlayerSave().spins, false, true);
    SetBalance(CurrencyType::coins, 1234);
    SetBalance(CurrencyType::premium, 77);
    game::TVLManager::Instance()->LogOut();
    m.game.world.Step(2);
    EXPECT_NE(spins->PlayerSave().spins, 7);
    game::CurrencyManager* currency = game::CurrencyManager::Instance();
    const std::pair<const char*, int> pills[] = {
        {"Spins", spins->PlayerSave().spins},
        {"Coins", currency->GetCurrency(CurrencyType::coins)},
        {"Gems", currency->GetCurrency(CurrencyType::premium)}};
    for (const auto& [pill, balance] : pills)
        EXPECT_EQ(m.TextOf("MainMenu", std::string("Canvas/CurrencyBar/") + pill + "/Amount"),
                  std::to_string(balance))
            << pill;
}

}  // namespace
