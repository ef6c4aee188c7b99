// The Tavlo screen (the shipped scene) over the partner stand-in and the backend emulator:
// what it shows for the saved TVL and its countdown, how a claim pays and when it is refused,
// and a logout that lets go of the account only once both cloud writes landed.
#include "game/rewards/tvl_login_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/draw_list.h"
#include "game/foundations/reference_clock.h"
#include "platform/files.h"
#include "tests/unit/rewards/partner_game.h"

namespace {

using platform::Json;
using testing_support::PartnerGame;
using testing_support::PartnerGameOptions;
using testing_support::RunningEmulator;
using testing_support::RunningPartner;

constexpr const char* kClaim = "Canvas/Panel/LoggedIn/ClaimButton";
constexpr const char* kLaunchApp = "Canvas/Panel/LoggedIn/LaunchAppButton";
constexpr const char* kNothingSaved = "No unclaimed Prepaid Rewards yet";

// A logged-in player with the Tavlo screen open; only the load and the screen write to the
// cloud (no periodic save).
class TVLLoginScreenTest : public ::testing::Test {
protected:
    RunningEmulator emulator;
    RunningPartner partner;
    std::unique_ptr<PartnerGame> game;
    std::string account;
    game::TVLLoginController* screen = nullptr;

    void Open(const std::string& tvlFields = {}) {
        PartnerGameOptions options;
        options.tvlFields = tvlFields;
        options.cloudFields = ", \"saveInterval\": 0";
        game = std::make_unique<PartnerGame>(emulator, partner, options);
        ASSERT_TRUE(game->Ready());
        account = game->LogIn();
        ASSERT_TRUE(game->StepUntilLogged("Saved user inventory"));
        game->ClosePopup();
        testing_support::AddShippedScene(game->world, "TVLLogin");
        game->world.LoadScene("TVLLogin");
        game->world.Step();
        screen = game->world.GetEngine().FindObjectOfType<game::TVLLoginController>();
        ASSERT_TRUE(screen);
    }
    bool Shown(const char* path) {
        return engine::FindDrawItem(engine::BuildDrawList(game->world.GetEngine()), path) !=
               nullptr;
    }
    bool TextShown(const std::string& text) {
        const auto texts = engine::VisibleTexts(engine::BuildDrawList(game->world.GetEngine()));
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    int Logged(const std::string& text) {
        int n = 0;
        for (const auto& line : game->world.LogCapture().Lines()) n += line.text == text;
        return n;
    }
    /// The player record the cloud holds for the account.
    Json CloudRecord() { return emulator.Json("/db/players/" + account + ".json"); }
    /// Saves TVL and waits until the cloud copy has it, so later writes to the cloud by the
    /// test are not overtaken.
    void SaveTVL(int amount) {
        game->tvl->AddSavedTVL(amount);
        screen->UpdateClaimDisplay();
        ASSERT_TRUE(game->StepUntil([&] {
            const Json j = CloudRecord();
            return j.is_object() && j.value("savedTVL", 0) == game->tvl->SavedTVL().Get();
        }));
    }
};

TEST_F(TVLLoginScreenTest, TheSavedTVLShowsWithItsCountdownUntilItExpires) {
    Open();
    // After the game manager's start, which installs the server clock.
    const platform::DateTime start = platform::DateTime::FromCivil(2026, 12, 24, 12);
    game::FixedClock clock{start};
    game::ScopedClock installed{clock};
    EXPECT_TRUE(TextShown(account));
    EXPECT_FALSE(Shown(kClaim));
    EXPECT_TRUE(Shown(kLaunchApp));
    EXPECT_TRUE(TextShown(kNothingSaved));

    SaveTVL(2);
    clock.SetCurrTime(start.AddSeconds(5 * 60 - 3));  // 2 d 23 h 55 min 3 s left
    game->world.Step();
    EXPECT_TRUE(TextShown("You have 2 unclaimed Prepaid Rewards"));
    EXPECT_TRUE(TextShown("Expires in 71:55:3"));
    EXPECT_TRUE(Shown(kClaim));
    EXPECT_FALSE(Shown(kLaunchApp));
    EXPECT_FALSE(TextShown(kNothingSaved));

    clock.SetCurrTime(start.AddDays(3).AddSeconds(1));
    game->world.Step(5);
    EXPECT_EQ(Logged("Delete TVL"), 1);
    EXPECT_EQ(Logged("Expired TVL"), 1);
    EXPECT_EQ(game->tvl->SavedTVL().Get(), 0);
    EXPECT_FALSE(Shown(kClaim));
    EXPECT_TRUE(Shown(kLaunchApp));
    EXPECT_TRUE(TextShown(kNothingSaved));
}

// The amount file wins over the saved TVL for the payment; the analytics event and the record
// follow the saved TVL. A claim the cloud already knows of is refused, even when the local
// record does not know it.
TEST_F(TVLLoginScreenTest, AClaimPaysOnceAndTheCloudsClaimedRecordRefusesTheNext) {
    Open();
    SaveTVL(2);
    game::SaveManager::SaveData(3, game::TVLManager::kSavedLoad, false);
    screen->GetUnclaimedTVL();
    ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Prepaid Rewards Claimed"); }));
    ASSERT_EQ(partner.Ledger().size(), 1u);
    EXPECT_EQ(partner.Ledger()[0]["reward"], 3.0);
    EXPECT_EQ(partner.Ledger()[0]["user_id"], account);
    EXPECT_EQ(Logged("Logged claimTokens amount 2"), 1);
    EXPECT_FALSE(game::SaveManager::HasFile(game::TVLManager::kSavedLoad));
    EXPECT_TRUE(game->saves->PlayerSave().claimedAccrued);
    EXPECT_FALSE(Shown(kClaim));
    EXPECT_TRUE(game->StepUntil([&] { return CloudRecord().value("claimedAccrued", false); }));
    game->ClosePopup();

    // Saved again on this phone while the cloud copy says claimed.
    SaveTVL(1);
    Json claimed = CloudRecord();
    claimed["claimedAccrued"] = true;
    ASSERT_TRUE(
        emulator.Call(platform::HttpMethod::Put, "/db/players/" + account + ".json", claimed.dump())
            .Ok());
    game::SaveManager::SaveData(1, game::TVLManager::kSavedLoad, false);
    screen->GetUnclaimedTVL();
    ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Claim Error"); }));
    EXPECT_EQ(game->gm->MsgPopupContent(), "Already claimed Prepaid Reward");
    EXPECT_EQ(partner.Ledger().size(), 1u);
    EXPECT_FALSE(game::SaveManager::HasFile(game::TVLManager::kSavedLoad));
    EXPECT_FALSE(Shown(kClaim)) << "the screen follows the cloud's record";
    EXPECT_FALSE(TextShown("You have 1 unclaimed Prepaid Rewards"));
}

// A pool at the threshold, or a balance that cannot be read, pays nothing and opens "NoTVL"
// (the balance error with its "Claim Error" as well); a refused payment keeps the saved TVL.
TEST_F(TVLLoginScreenTest, NoPoolNoBalanceOrARefusalKeepsTheSavedTVL) {
    Open();
    SaveTVL(2);
    struct Case {
        const char* name;
        Json setUp;  ///< a fault, or the pool
        bool claimError;
        bool noTVL;
    };
    const Case cases[] = {
        {"the pool at the threshold", {{"tvl", 5000}}, false, true},
        {"a balance error", {{"prefix", "/endpoints/balance"}, {"status", 500}}, true, true},
        {"a refused payment", {{"prefix", "/endpoints/reward"}, {"status", 500}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setUp.contains("tvl")) {
            partner.Json(platform::HttpMethod::Post, "/admin/pool", c.setUp);
        } else {
            partner.Json(platform::HttpMethod::Post, "/admin/pool", {{"tvl", 100000}});
            partner.SetFault(c.setUp);
        }
        screen->GetUnclaimedTVL();
        ASSERT_TRUE(game->StepUntil([&] {
            return c.noTVL ? game->scenes->IsSceneOpen("NoTVL") : game->PopupShown("Claim Error");
        }));
        game->world.Step(5);
        EXPECT_EQ(game->PopupShown("Claim Error"), c.claimError);
        EXPECT_EQ(game->scenes->IsSceneOpen("NoTVL"), c.noTVL);
        EXPECT_EQ(game->tvl->SavedTVL().Get(), 2);
        EXPECT_FALSE(game->saves->PlayerSave().claimedAccrued);
        EXPECT_TRUE(Shown(kClaim));
        EXPECT_EQ(partner.Ledger(), Json::array());
        EXPECT_FALSE(Shown("Canvas/Panel/Spinner"));
        partner.Call(platform::HttpMethod::Delete, "/admin/faults");
        game->ClosePopup();
        game->scenes->CloseSceneAsync("NoTVL");
        game->world.Step(2);
    }
    game->ExpectErrorsSoFar();
}

// A payment whose answer never came may have been made: the saved TVL is not offered again.
TEST_F(TVLLoginScreenTest, APaymentThatMayHaveBeenMadeIsNotOfferedAgain) {
    Open(R"(, "rewardTimeout": 0.5)");
    SaveTVL(2);
    partner.SetFault({{"prefix", "/endpoints/reward"}, {"latencyMs", 1500}});
    screen->GetUnclaimedTVL();
    ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Prepaid Rewards"); }));
    EXPECT_EQ(game->gm->MsgPopupContent(), "Payment not confirmed: check the Tavlo app");
    game->world.Step(2);
    EXPECT_EQ(game->tvl->SavedTVL().Get(), 0);
    EXPECT_TRUE(game->saves->PlayerSave().claimedAccrued);
    EXPECT_FALSE(Shown(kClaim));
    EXPECT_TRUE(Shown(kLaunchApp));
    EXPECT_FALSE(Shown("Canvas/Panel/Spinner"));
    game->ExpectErrorsSoFar();
}

// Either cloud write failing keeps the player logged in with a popup; with both written the
// account goes, with its login details, and the logged-out reminders are scheduled.
TEST_F(TVLLoginScreenTest, ALogoutLetsGoOnlyOnceBothCloudWritesLanded) {
    Open();
    for (const char* node : {"/db/players", "/db/playerInventory"}) {
        SCOPED_TRACE(node);
        emulator.SetFault({{"prefix", node}, {"status", 500}});
        screen->LogOut();
        ASSERT_TRUE(game->StepUntil([&] { return game->PopupShown("Logout Error"); }));
        EXPECT_TRUE(game->tvl->LoggedIn());
        EXPECT_TRUE(game::SaveManager::HasFile(game::TVLManager::kLoginDetails));
        EXPECT_TRUE(TextShown(account));
        emulator.Call(platform::HttpMethod::Delete, "/admin/faults");
        game->ClosePopup();
    }
    game->ExpectErrorsSoFar();

    int loggedOut = 0;
    engine::ScopedConnection onLogout =
        game->tvl->OnLogin.Sink().Connect([&](bool result) { loggedOut += !result; });
    screen->LogOut();
    ASSERT_TRUE(game->StepUntil([&] { return !game->tvl->LoggedIn(); }));
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(game::SaveManager::HasFile(game::TVLManager::kLoginDetails));
    EXPECT_TRUE(Shown("Canvas/Panel/LoginButton"));
    EXPECT_FALSE(TextShown(account));
    EXPECT_FALSE(game->PopupShown("Logout Error"));
}

}  // namespace
