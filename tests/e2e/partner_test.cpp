// The Tavlo account end to end: the real game, started from the command line with a player who
// has 2 TVL saved, driven by an input script from the menu's partner button. Linking through the
// companion, claiming, logging out; the partner stand-in's ledger and the cloud copy are read
// back from the stand-ins' databases afterwards. A reward the service refuses keeps the TVL.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devservices/backend_emulator.h"
#include "devservices/companion_app.h"
#include "devservices/partner_credentials.h"
#include "devservices/partner_service.h"
#include "game/foundations/crypto.h"
#include "game/foundations/json_record.h"
#include "game/foundations/player_save.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "tests/support/running_emulator.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;

constexpr int kSavedTVL = 2;

// Waits for the boot to reach the menu, links Tavlo and closes the "Login Success" popup, then
// claims; `after` follows once the claim's popup is closed (its times count, as the closing
// tap's, from the frame the claim's popup was found open).
std::string Script(const std::string& after) {
    return R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 60 },
      { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/PartnerButton" },
      { "do": "waitScene", "scene": "TVLLogin", "timeout": 10 },
      { "at": 0.5, "do": "tap", "target": "TVLLogin/Canvas/Panel/LoginButton" },
      { "do": "waitScene", "scene": "MessagePopup", "timeout": 30 },
      { "at": 0.5, "do": "tap", "target": "MessagePopup/Canvas/Panel/CloseButton" },
      { "at": 1.0, "do": "tap", "target": "TVLLogin/Canvas/Panel/LoggedIn/ClaimButton" },
      { "at": 0.5, "do": "waitScene", "scene": "MessagePopup", "timeout": 30 },
      { "at": 0.5, "do": "tap", "target": "MessagePopup/Canvas/Panel/CloseButton" })" +
           after + R"(,
      { "at": 4.0, "do": "quit" } ])";
}
const std::string kLogOutAndBack =
    R"(, { "at": 1.0, "do": "tap", "target": "TVLLogin/Canvas/Panel/LoggedIn/LogoutButton" },
         { "at": 2.0, "do": "tap", "target": "TVLLogin/Canvas/BackButton" })";

// One blocking GET; the decoded body, or a discarded value.
Json GetJson(const std::string& url, const platform::HttpHeaders& headers = {}) {
    platform::CompletionQueue queue;
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    Json body = Json::value_t::discarded;
    bool done = false;
    client.Send({platform::HttpMethod::Get, url, headers, {}, 2, 5},
                [&](const platform::HttpResponse& r) {
                    body = Json::parse(r.body, nullptr, false);
                    done = true;
                });
    EXPECT_TRUE(testing_support::DrainUntil(queue, [&] { return done; })) << url;
    return body;
}

// The flows open and close enough popups over the menu to earn an interstitial, which would
// cover the buttons they tap; they are not about ads.
Json NoInterstitials() {
    return {{"simulation", {{"placements", {{"interstatial", {{"fill", false}}}}}}}};
}

struct PartnerE2eTest : ::testing::Test {
    testing_support::ScriptedRun run;
    void SetUp() override {
        run.Config({{"ads", NoInterstitials()}});
        // A player who won 2 TVL before linking Tavlo; it expires in two days.
        game::PlayerSave record;
        record.coins = 250;
        record.spins = 5;
        record.savedTVL = kSavedTVL;
        record.accruedExpiry = platform::DateTime::NowUtc().AddDays(2).ToText();
        std::ofstream(run.Data() / "playerData.sav", std::ios::binary)
            << game::Crypto::EncryptStringToBytes(game::json_record::ToText(record));
    }
    /// Runs the game headless with the script; the exit code. In real time: the companion
    /// links on a thread of its own while the game goes on, and a fast run's frames would
    /// tap the claim button before the link is done.
    int Run(const std::string& script) {
        run.Script(script);
        return run.Headless("--seconds 90", testing_support::Pacing::RealTime);
    }
    /// The cloud copy of the account's player record, read from the backend stand-in's database.
    Json CloudRecord(const std::string& account) const {
        devservices::BackendEmulatorOptions options;
        options.dataFolder = run.Data() / "services";
        std::string error;
        const auto backend = devservices::BackendEmulator::Start(options, &error);
        if (!backend) {
            ADD_FAILURE() << error;
            return {};
        }
        return GetJson(backend->DatabaseUrl() + "/players/" + account + ".json");
    }
};

std::string Paths(const Json& requests) {
    std::string s;
    for (const Json& r : requests)
        s += r["method"].get<std::string>() + " " + r["path"].get<std::string>() + "; ";
    return s;
}

std::string Channels(const Json& state) {
    std::string s;
    for (const Json& n : state["notifications"]) s += n["channel"].get<std::string>() + " ";
    return s;
}

TEST_F(PartnerE2eTest, LinkThroughTheCompanionClaimThenLogOut) {
    ASSERT_EQ(Run(Script(kLogOutAndBack)), 0) << run.Dir();
    const Json state = run.State();
    ASSERT_TRUE(state.is_object()) << run.Dir();
    EXPECT_EQ(Paths(state["partnerRequests"]),
              "POST /endpoints/login/device-id; GET /endpoints/balance; POST /endpoints/reward; ");
    // Logged out: a fresh player with nothing of the account.
    EXPECT_EQ(state["loggedIn"], false);
    EXPECT_EQ(state["accountId"], "");
    EXPECT_EQ(state["savedTVL"], 0);
    EXPECT_EQ(Channels(state), "wheel tvlLink ") << "the logged-out reminders";
    EXPECT_EQ(state["loadedScenes"], (Json{"_PersistentScene", "MainMenu"})) << "back to the menu";
    EXPECT_EQ(state["player"]["claimedAccrued"], false);

    // The stand-in paid the saved TVL once, to the account the companion linked.
    const auto credentials = devservices::LoadOrCreateDevCredentials(
        run.Data() / "services" / devservices::kDevCredentialsFile, nullptr);
    ASSERT_TRUE(credentials);
    devservices::PartnerServiceOptions options;
    options.dataFolder = run.Data() / "services";
    options.key = credentials->key;
    options.secret = credentials->secret;
    options.appId = credentials->appId;
    std::string error;
    const auto partner = devservices::PartnerService::Start(options, &error);
    ASSERT_TRUE(partner) << error;
    const Json ledger =
        GetJson(partner->BaseUrl() + "/admin/ledger", {{"X-Admin-Token", partner->AdminToken()}});
    ASSERT_EQ(ledger.size(), 1u) << ledger.dump();
    EXPECT_EQ(ledger[0]["reward"], kSavedTVL);
    const Json devices =
        GetJson(partner->BaseUrl() + "/admin/devices", {{"X-Admin-Token", partner->AdminToken()}});
    ASSERT_EQ(devices.size(), 1u) << devices.dump();
    const std::string account = ledger[0]["user_id"];
    EXPECT_EQ(devices[0]["account_id"], account);

    // The account's cloud copy holds the claim, saved before the logout let go of it.
    const Json cloud = CloudRecord(account);
    EXPECT_EQ(cloud["claimedAccrued"], true) << cloud.dump();
    EXPECT_EQ(cloud["savedTVL"], 0);
    EXPECT_EQ(cloud["coins"], 250);
}

// The game talks to a partner stand-in run beside it (as galerun-services does), whose reward
// route fails: the claim shows its error and the saved TVL stays, in the game and the cloud.
TEST_F(PartnerE2eTest, ARefusedRewardKeepsTheSavedTVL) {
    testing_support::TempFolder partnerData;
    devservices::PartnerServiceOptions options;
    options.dataFolder = partnerData.Path();
    options.key = "K3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK";
    options.secret = std::string(64, 's');
    options.appId = "1234567890123456";
    std::string error;
    const auto partner = devservices::PartnerService::Start(options, &error);
    ASSERT_TRUE(partner) << error;
    // The companion links the phone by hand before the game starts.
    devservices::CompanionApp companion(
        {run.Dir() / "phone", partner->BaseUrl(), partner->AdminToken(), {}});
    const std::string account = companion.Link({}, &error);
    ASSERT_FALSE(account.empty()) << error;
    const platform::HttpHeaders admin = {{"X-Admin-Token", partner->AdminToken()}};
    {
        platform::CompletionQueue queue;
        platform::CurlHttpClient client(
            [&](std::function<void()> fn) { queue.Post(std::move(fn)); });
        bool done = false;
        client.Send({platform::HttpMethod::Post, partner->BaseUrl() + "/admin/faults", admin,
                     R"({"prefix": "/endpoints/reward", "status": 500, "body": "down"})", 2, 5},
                    [&](const platform::HttpResponse& r) {
                        EXPECT_TRUE(r.Ok()) << r.body;
                        done = true;
                    });
        ASSERT_TRUE(testing_support::DrainUntil(queue, [&] { return done; }));
    }
    run.Config({{"partner",
                 {{"baseUrl", partner->BaseUrl()},
                  {"key", options.key},
                  {"secret", options.secret},
                  {"appId", options.appId}}},
                {"sharedStorageRoot", (run.Dir() / "phone").string()},
                {"ads", NoInterstitials()}});

    ASSERT_EQ(Run(Script("")), 0) << run.Dir();
    const Json state = run.State();
    ASSERT_TRUE(state.is_object()) << run.Dir();
    EXPECT_EQ(state["loggedIn"], true);
    EXPECT_EQ(state["accountId"], account);
    EXPECT_EQ(state["savedTVL"], kSavedTVL);
    EXPECT_EQ(state["isRewarding"], false);
    EXPECT_EQ(Channels(state), "wheel tvlClaim ") << "the logged-in reminders";
    EXPECT_EQ(state["player"]["savedTVL"], kSavedTVL);
    EXPECT_EQ(state["player"]["claimedAccrued"], false);
    EXPECT_EQ(GetJson(partner->BaseUrl() + "/admin/ledger", admin), Json::array());
    const std::string log = run.Log();
    EXPECT_NE(log.find("[error] HTTP status 500"), std::string::npos)
        << "the claim's error is logged";
    const Json cloud = CloudRecord(account);
    EXPECT_EQ(cloud["savedTVL"], kSavedTVL) << cloud.dump();
    EXPECT_EQ(cloud["claimedAccrued"], false);
}

// The two faces in the real window (540 x 960, half the canvas): logged out, the pitch and
// the green link button; logged in with 2 TVL saved, the account, the unclaimed rewards with
// their countdown and the orange claim button over the grey logout.
TEST_F(PartnerE2eTest, TheWindowShowsTheLoggedOutAndTheLoggedInFaces) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    const fs::path shots(GALERUN_SHOTS_DIR);
    fs::create_directories(shots);
    const std::string open = R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 60 },
      { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/PartnerButton" } ])";
    run.Script(open);
    ASSERT_EQ(run.InWindow("--seconds 6.5 --screenshot " +
                           (shots / "tavlo_logged_out.png").string() + " --screenshot-at 6"),
              0)
        << run.Dir();
    const testing_support::Screenshot out(shots / "tavlo_logged_out.png");
    ASSERT_TRUE(out.Loaded()) << IMG_GetError();
    const SDL_Rect panel{40, 310, 460, 430};
    EXPECT_GT(out.Count(panel, 0xFFFFFF, 16), 60000) << "the white panel";
    EXPECT_GT(out.Count({140, 610, 260, 70}, 0x3DBE5A, 40), 5000) << "the green Link Tavlo";
    EXPECT_GT(out.Count({215, 85, 110, 110}, 0x6C3FC5, 50), 2000) << "the Tavlo icon";

    const std::string loggedIn = R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 60 },
      { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/PartnerButton" },
      { "do": "waitScene", "scene": "TVLLogin", "timeout": 10 },
      { "at": 0.5, "do": "tap", "target": "TVLLogin/Canvas/Panel/LoginButton" },
      { "do": "waitScene", "scene": "MessagePopup", "timeout": 30 },
      { "at": 0.5, "do": "tap", "target": "MessagePopup/Canvas/Panel/CloseButton" } ])";
    run.Script(loggedIn);
    ASSERT_EQ(run.InWindow("--seconds 12.5 --screenshot " +
                           (shots / "tavlo_logged_in.png").string() + " --screenshot-at 12"),
              0)
        << run.Dir();
    const Json state = run.State();
    ASSERT_EQ(state["loggedIn"], true) << run.Dir();
    const testing_support::Screenshot in(shots / "tavlo_logged_in.png");
    ASSERT_TRUE(in.Loaded()) << IMG_GetError();
    EXPECT_GT(in.Count(panel, 0xFFFFFF, 16), 50000) << "the white panel";
    EXPECT_GT(in.Count({150, 560, 240, 60}, 0xFF9F1C, 40), 5000) << "the orange Claim";
    EXPECT_EQ(in.Count({140, 610, 260, 70}, 0x3DBE5A, 40), 0) << "no Link Tavlo";
    EXPECT_GT(in.Count(panel, 0xE63946, 40), 100) << "the red countdown";
}

}  // namespace
