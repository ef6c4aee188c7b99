// Every outside flow of the game against every fault of the stand-ins. Each cell boots a
// fresh game over the backend and partner stand-ins with the fault switched on for that flow,
// runs the flow, and checks the state the game must end in, that each callback ran exactly
// once, and that no coin, gem, item or saved TVL was lost.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/cloud/cloud_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/foundations/network_services.h"
#include "game/foundations/reference_clock.h"
#include "game/rewards/tvl_login_controller.h"
#include "game/rewards/tvl_manager.h"
#include "tests/support/game_config.h"
#include "tests/support/partner_phone.h"
#include "tests/support/running_emulator.h"
#include "tests/support/running_partner.h"
#include "tests/support/test_world.h"
#include "tests/support/tvl_account.h"
#include "tests/unit/core/save_test_support.h"

namespace {

using platform::Json;
using testing_support::RunningEmulator;
using testing_support::RunningPartner;
using testing_support::TempFolder;

// Pairs each row of kFlows with each row of kFaults and runs every pair as its own test. The test
// switches the fault on before it builds a MatrixGame, so requests made during start-up meet it
// too. It then prepares the player, notes the holdings and runs the flow, which describes the end
// state as one line of text. Expected supplies the line that text must equal, so the wording in
// the flows and in Expected has to change together.
constexpr double kTimeout = 1.0;  // the game's request time-out in these runs
// Serves both as the account linked at the partner and as the key of the player's record under
// /db/players.
constexpr const char* kAccount = "matrix-account";
// The partner link and the device file on the phone both use this id, which is how a device login
// finds the account.
constexpr const char* kDevice = "MATRIX-PHONE";

struct Fault {
    const char* name;
    Json settings;  // without "prefix"
};

const Fault kFaults[] = {
    {"latency past the time-out", {{"latencyMs", 2500}}},
    {"500", {{"status", 500}}},
    {"503 with an error body", {{"status", 503}, {"body", R"({"error":"maintenance"})"}}},
    {"a body that is not JSON", {{"status", 200}, {"body", "<html>oops</html>"}}},
    {"a body of the wrong types",
     {{"status", 200},
      {"body",
       R"({"localId":5,"token":[],"messages":{"seq":"x"},"minVal":{"a":1},"id":7,"tvl":"x","coins":"x"})"}}},
    {"a truncated body", {{"status", 200}, {"body", R"({"messages":[{"seq":1,"fr)"}}},
    {"a dropped connection", {{"drop", true}}},
    // The service acted (it paid, it wrote) and its answer was lost on the way back.
    {"a dropped connection after the handler ran", {{"drop", true}, {"after", true}}},
};

// One game over the stand-in: the managers that own the player's values, the start-up gate
// and the cloud manager.
class MatrixGame {
public:
    MatrixGame(RunningEmulator& emulator, RunningPartner& partner,
               const std::filesystem::path& data)
        : run(data,
              save_test::BootScene(save_test::kStartingItems, "default",
                                   std::string(save_test::kGateManagers) + kLoginScreen),
              Services(emulator, data),
              {"NoConnectionPopup", "LoadingScreen", "MessagePopup", "MainMenu"}) {
        world.GetEngine().AddSystem(
            std::make_unique<game::TVLService>(testing_support::PartnerSettings(partner)));
        world.LoadScene("Boot");
        cloud = game::CloudManager::Instance();
        gm = game::GameManager::Instance();
        tvl = game::TVLManager::Instance();
        // Partner requests give up within the matrix's time-out.
        tvl->loginTimeout = static_cast<int>(kTimeout);
        tvl->balanceTimeout = tvl->rewardTimeout = kTimeout;
    }
    static std::unique_ptr<game::NetworkServices> Services(RunningEmulator& emulator,
                                                           const std::filesystem::path& data) {
        game::BackendSettings settings = testing_support::StandInBackend(emulator);
        settings.requestTimeoutSeconds = kTimeout;
        settings.pushRetrySeconds = 0.2;
        return game::NetworkServices::CreateDesktop(settings, data);
    }
    // The Tavlo screen's logic (its logout), without its art.
    static constexpr const char* kLoginScreen =
        R"(, { "name": "TVLLogin", "components": [ { "type": "TVLLoginController" } ] })";

    template <class Pred>
    bool StepUntil(Pred done, double seconds = 8) {
        // The flows don't check whether the condition was met. If it never is, the wait runs out
        // and the flow goes on to report whatever state it finds, which then differs from the
        // expected text.
        return world.StepUntil(done, seconds, std::chrono::milliseconds(2));
    }
    // The condition is never true, so the world steps for the whole time. Flows use it after a
    // first callback to let a second one, or a late answer, show itself.
    void RunFor(double seconds) {
        StepUntil([] { return false; }, seconds);
    }
    // Counts over the whole log captured so far, at whatever level. A flow that wants only new
    // lines subtracts an earlier count.
    int Count(std::string_view prefix) {
        int n = 0;
        for (const auto& line : world.LogCapture().Lines()) n += line.text.starts_with(prefix);
        return n;
    }
    // Asks for the open scene as well as the header, because the header is kept by the game
    // manager and not by the scene.
    bool PopupShown(const std::string& header) {
        return game::SceneController::Instance()->IsSceneOpen("MessagePopup") &&
               gm->MsgPopupHeader() == header;
    }
    std::string Popup() {
        return game::SceneController::Instance()->IsSceneOpen("MessagePopup")
                   ? "popup \"" + gm->MsgPopupHeader() + "\""
                   : "no popup";
    }
    // What the Tavlo app leaves on a linked phone.
    void WriteDeviceFile() { phone.WriteDeviceFile(kDevice); }
    // What the player owns, as the owners report it.
    std::string Holdings() {
        // The result reads coins/premium/saved TVL and then one part per inventory entry. With 25
        // coins, 3 premium, 2 saved TVL and one item "hat" it is 25/3/2/hatx1.
        auto* currency = game::CurrencyManager::Instance();
        auto* items = game::ItemManager::Instance();
        auto* tvl = game::TVLManager::Instance();
        std::string text = std::to_string(currency->GetCurrency(game::CurrencyType::coins)) + "/" +
                           std::to_string(currency->GetCurrency(game::CurrencyType::premium)) +
                           "/" + std::to_string(tvl->SavedTVL());
        // Entries are written in inventory order, so a changed order counts as a difference as
        // well as a changed quantity.
        for (const auto* item : items->CurrInventory())
            text += "/" + item->id + "x" + std::to_string(item->Quantity());
        return text;
    }
    // Failures are the point here: every error line is expected.
    void AcceptErrors() {
        // Covers only the lines captured up to this call, so it belongs after the flow and its
        // last steps.
        for (const auto& line : world.LogCapture().Lines()) {
            if (line.level == engine::LogLevel::Error) world.ExpectError(line.text);
            if (line.level == engine::LogLevel::Warning) world.ExpectWarning(line.text);
        }
    }

    testing_support::PartnerPhone phone;
    save_test::GameRun run;
    testing_support::TestWorld& world = run.World();
    game::CloudManager* cloud = nullptr;
    game::GameManager* gm = nullptr;
    game::TVLManager* tvl = nullptr;
};

// The stand-ins of one cell.
struct Services {
    RunningEmulator& backend;
    RunningPartner& partner;
};

struct Flow {
    const char* name;
    const char* prefix;  // where the fault applies
    bool partner;        // the fault is the partner stand-in's, not the backend's
    // Runs the flow once in a started game with the fault on; returns the state reached.
    std::function<std::string(MatrixGame&, Services&, const Fault&)> run;
    // Sets the player up before the holdings are taken (nothing by default).
    std::function<void(MatrixGame&, Services&)> prepare = nullptr;
    // A 200 answer from this route comes only after the service acted (it paid).
    bool acts200 = false;
};

// Logged in to the account, whose device is linked at the partner and whose cloud copy holds
// {"coins":7}; the server time is known, so saved TVL gets a real expiry.
void LogIn(MatrixGame& g, Services& s) {
    s.partner.Link(kDevice, kAccount);
    // Waits for both before logging in; a login ahead of the server time would leave the saved TVL
    // without a known time to expire by.
    g.StepUntil(
        [&] { return g.cloud->IsBackendReady() && game::ReferenceClock::Get().HasServerTime(); });
    // Sets the account through the test access instead of DeviceLogin, so these flows need no
    // device file.
    game::TVLManagerTestAccess::LogIn(kAccount);
}

std::string CloudCopy(RunningEmulator& e, const char* node) {
    return e.Call(platform::HttpMethod::Get, std::string("/db/") + node + "/" + kAccount + ".json")
        .body;
}

const Flow kFlows[] = {
    {"server time", "/GetTime", false,
     [](MatrixGame& g, Services&, const Fault&) {
         // A gate that wrongly let the game through would leave the state at Valid; the wait would
         // then run out and "Valid" would be compared with the expected "NoNet".
         g.StepUntil([&] { return g.gm->CurrAppState() != game::AppState::Valid; });
         return std::string(game::AppStateName(g.gm->CurrAppState()));
     }},
    {"server tables (the version gate)", "/db/appVersion", false,
     [](MatrixGame& g, Services&, const Fault&) {
         g.StepUntil([&] { return g.gm->CurrAppState() != game::AppState::Valid; });
         return std::string(game::AppStateName(g.gm->CurrAppState()));
     }},
    {"server tables (a read)", "/db/tvlValues", false,
     [](MatrixGame& g, Services&, const Fault&) {
         g.StepUntil([&] { return g.cloud->IsBackendReady(); });
         int calls = 0;
         std::string result;
         g.cloud->GetData("tvlValues", "tvlThreshold", [&](const std::string& json, bool ok) {
             ++calls;
             result = ok ? "read " + json : "failed with \"" + json + "\"";
         });
         g.StepUntil([&] { return calls > 0; });
         g.RunFor(0.2);
         return calls == 1 ? result : "called back " + std::to_string(calls) + " times";
     }},
    {"sign-in", "/v1/accounts", false,
     [](MatrixGame& g, Services&, const Fault&) {
         g.StepUntil([&] { return g.Count("Backend: Unable to sign in anon.") > 0; });
         g.RunFor(0.2);
         return "sign-in failures " + std::to_string(g.Count("Backend: Unable to sign in anon.")) +
                ", ready " + std::to_string(g.cloud->IsBackendReady());
     }},
    {"push register", "/push/register", false,
     [](MatrixGame& g, Services& s, const Fault&) {
         RunningEmulator& e = s.backend;
         g.RunFor(kTimeout + 0.5);
         const int early = g.Count("Received Registration Token: ");
         e.Call(platform::HttpMethod::Delete, "/admin/faults");
         g.StepUntil([&] { return g.Count("Received Registration Token: ") > 0; }, 10);
         g.RunFor(0.3);
         return "tokens while failing " + std::to_string(early) + ", after " +
                std::to_string(g.Count("Received Registration Token: "));
     }},
    {"push poll", "/push/poll", false,
     [](MatrixGame& g, Services& s, const Fault&) {
         RunningEmulator& e = s.backend;
         g.StepUntil([&] { return g.Count("Subscribed to system") > 0; });
         g.RunFor(kTimeout + 0.5);
         const int early = g.Count("Received a new message from: ");
         e.Call(platform::HttpMethod::Delete, "/admin/faults");
         Json sent;
         g.StepUntil([&] {
             sent = platform::ParseJson(e.Call(platform::HttpMethod::Post, "/admin/push",
                                               R"({"topic":"system","data":{"k":"v"}})")
                                            .body)
                        .value_or(Json());
             return sent.value("delivered", 0) > 0;
         });
         g.StepUntil([&] { return g.Count("Received a new message from: ") > early; });
         g.RunFor(0.3);
         return "messages while failing " + std::to_string(early) + ", after " +
                std::to_string(g.Count("Received a new message from: ") - early);
     }},
    {"analytics", "/mp/collect", false,
     [](MatrixGame& g, Services& s, const Fault&) {
         RunningEmulator& e = s.backend;
         g.StepUntil([&] { return g.cloud->IsBackendReady(); });
         g.cloud->LogEvent("spinWheel");
         g.RunFor(kTimeout + 0.3);
         e.Call(platform::HttpMethod::Delete, "/admin/faults");
         g.cloud->LogEvent("boostVideo");
         int after = 0;
         g.StepUntil([&] {
             after = 0;
             for (const auto& event : e.Json("/admin/analytics"))
                 after += event.value("name", "") == "boostVideo";
             return after > 0;
         });
         return "events after recovery " + std::to_string(after);
     }},
    {"cloud save", "/db/players", false,
     [](MatrixGame& g, Services& s, const Fault& f) {
         RunningEmulator& e = s.backend;
         g.StepUntil([&] { return g.cloud->IsBackendReady(); });
         const std::string before =
             e.Call(platform::HttpMethod::Get, std::string("/db/players/") + kAccount + ".json")
                 .body;
         game::TVLManagerTestAccess::LogIn(kAccount);
         int calls = 0;
         bool value = false;
         g.cloud->SaveUser(false, [&](bool done) {
             ++calls;
             value = done;
         });
         g.StepUntil([&] { return calls > 0; });
         g.RunFor(f.settings.contains("latencyMs") ? 2.0 : 0.2);
         const std::string after =
             e.Call(platform::HttpMethod::Get, std::string("/db/players/") + kAccount + ".json")
                 .body;
         // The node keeps what it had, or (a slow write that still landed) the player's record.
         const bool kept =
             after == before || after == game::SaveManager::Instance()->MakePlayerSaveData();
         return "called back " + std::to_string(calls) + " time(s) with " +
                (value ? "true" : "false") + ", cloud copy " + (kept ? "intact" : "damaged");
     }},
    {"cloud load", "/db/player", false,
     [](MatrixGame& g, Services&, const Fault&) {
         auto loaded = std::make_shared<int>(0);
         engine::ScopedConnection onLoaded =
             game::CloudManager::OnPlayerLoaded.Sink().Connect([loaded] { ++*loaded; });
         g.cloud->LoadUser();
         g.StepUntil([&] {
             return *loaded > 0 || g.Count("Timed out retrieving player") > 0 ||
                    g.Count("Backend: The cloud ") > 0;
         });
         g.RunFor(0.3);
         onLoaded.Disconnect();
         return "loaded " + std::to_string(*loaded) + " time(s)";
     },
     LogIn},
    {"logout", "/db/player", false,
     [](MatrixGame& g, Services& s, const Fault& f) {
         const std::string before = CloudCopy(s.backend, "players");
         const std::string local = game::SaveManager::Instance()->MakePlayerSaveData();
         g.world.GetEngine().FindObjectOfType<game::TVLLoginController>()->LogOut();
         g.StepUntil([&] { return g.PopupShown("Logout Error") || !g.tvl->LoggedIn(); });
         g.RunFor(f.settings.contains("latencyMs") ? 2.0 : 0.2);
         const std::string after = CloudCopy(s.backend, "players");
         const bool kept = after == before || after == local;
         return std::string(g.tvl->LoggedIn() ? "logged in, " : "logged out, ") + g.Popup() +
                ", cloud copy " + (kept ? "intact" : "damaged");
     },
     [](MatrixGame& g, Services& s) {
         game::CurrencyManager::Instance()->UpdateCurrency(game::CurrencyType::coins, 25);
         LogIn(g, s);
     }},
    {"partner login", "/endpoints/login", true,
     [](MatrixGame& g, Services&, const Fault&) {
         auto calls = std::make_shared<std::vector<game::TVLServerResponse>>();
         g.tvl->loginRequested = true;
         g.tvl->DeviceLogin([calls](game::TVLServerResponse status, const std::string&) {
             calls->push_back(status);
         });
         g.StepUntil([&] { return !calls->empty(); });
         g.RunFor(0.2);
         const bool failed =
             calls->size() == 1 && calls->front() == game::TVLServerResponse::Failed;
         return "called back " + std::to_string(calls->size()) + " time(s)" +
                (failed ? " with Failed, " : ", ") + g.Popup() +
                (g.tvl->LoggedIn() ? ", logged in" : ", logged out");
     },
     [](MatrixGame& g, Services& s) {
         s.partner.Link(kDevice, kAccount);
         g.WriteDeviceFile();
         g.StepUntil([&] { return g.cloud->IsBackendReady(); });
     }},
    {"partner balance", "/endpoints/balance", true,
     [](MatrixGame& g, Services&, const Fault&) {
         auto calls = std::make_shared<std::vector<std::pair<double, std::string>>>();
         g.tvl->GetTVLBalance([calls](double balance, const std::string& error) {
             calls->emplace_back(balance, error);
         });
         g.StepUntil([&] { return !calls->empty(); });
         g.RunFor(0.2);
         if (calls->size() != 1) return "called back " + std::to_string(calls->size()) + " times";
         return "balance " + std::to_string(static_cast<int>(calls->front().first)) +
                (calls->front().second.empty() ? " without" : " with") + " an error, " + g.Popup();
     },
     LogIn},
    {"partner reward", "/endpoints/reward", true,
     [](MatrixGame& g, Services& s, const Fault& f) {
         auto calls = std::make_shared<std::vector<game::TVLPaymentResult>>();
         const bool started =
             g.tvl->GiveTVLReward(2,
                                  [calls](game::TVLPaymentResult result, const std::string&) {
                                      calls->push_back(result);
                                  },
                                  {.purpose = game::TVLPurpose::Claim});
         g.StepUntil([&] { return !calls->empty(); });
         g.RunFor(f.settings.contains("latencyMs") ? 2.0 : 0.2);  // a slow payment lands late
         if (!started || calls->size() != 1)
             return "called back " + std::to_string(calls->size()) + " times";
         static const char* kResults[] = {"Success", "FailedNotPaid", "FailedMaybePaid"};
         const auto& journal = game::SaveManager::Instance()->PlayerSave().payments;
         return std::string(kResults[static_cast<int>(calls->front())]) + ", " + g.Popup() +
                ", saved TVL " + std::to_string(g.tvl->SavedTVL().Get()) + ", paid " +
                std::to_string(s.partner.PaidTVL()) + ", journal " +
                (journal.empty() ? "empty" : journal.back().state);
     },
     [](MatrixGame& g, Services& s) {
         LogIn(g, s);
         g.tvl->AddSavedTVL(2);
     },
     true},
    {"partner track", "/endpoints/track", true,
     [](MatrixGame& g, Services&, const Fault&) {
         const int errors = g.world.LogCapture().Count(engine::LogLevel::Error);
         g.tvl->TrackLogin();
         g.RunFor(kTimeout + 0.5);
         return g.Popup() + ", new errors " +
                std::to_string(g.world.LogCapture().Count(engine::LogLevel::Error) - errors) +
                (g.tvl->LoggedIn() ? ", logged in" : ", logged out");
     },
     LogIn},
};

// The state each flow must reach under each fault, and whether the player keeps every holding.
struct Expectation {
    // Compared as a whole with what the flow returns, punctuation included.
    std::string state;
    // False only for a partner reward answered with 200, where the claimed TVL rightly leaves the
    // holdings.
    bool keepsHoldings = true;
};

Expectation Expected(const Flow& flow, const Fault& fault) {
    const std::string name = flow.name, f = fault.name;
    // A 200 is the service's word that it acted, whatever its body says.
    const bool answered200 = fault.settings.value("status", 0) == 200;
    if (name == "server time" || name == "server tables (the version gate)") return {"NoNet"};
    if (name == "server tables (a read)") {
        // A value of the wrong types is still JSON: the read hands it on, its reader judges.
        if (f == "a body of the wrong types")
            return {"read " + fault.settings["body"].get<std::string>()};
        return {"failed with \"\""};
    }
    if (name == "sign-in") return {"sign-in failures 1, ready 1"};
    if (name == "push register") return {"tokens while failing 0, after 1"};
    if (name == "push poll") return {"messages while failing 0, after 1"};
    if (name == "analytics") return {"events after recovery 1"};
    // The callback says whether the write landed: only an answer holding the written value
    // confirms it.
    if (name == "cloud save") return {"called back 1 time(s) with false, cloud copy intact"};
    if (name == "cloud load") return {"loaded 0 time(s)"};
    // A write the answer does not confirm is a failed write: the local progress stays.
    if (name == "logout") return {"logged in, popup \"Logout Error\", cloud copy intact"};
    if (name == "partner login")
        return {"called back 1 time(s) with Failed, popup \"Login Error\", logged out"};
    if (name == "partner balance") return {"balance 0 with an error, popup \"Claim Error\""};
    if (name == "partner reward") {
        // The 2 saved TVL go to exactly one place: paid (in the ledger), back as saved TVL, or
        // to an entry the player is told is not confirmed. A 200 answer comes from a service
        // that paid (its body is spoiled after the handler ran): one with a JSON object is its
        // word that it paid; any other 200 body, a time-out or a drop may have paid.
        const bool unreadable200 = f == "a body that is not JSON" || f == "a truncated body";
        if (answered200 && !unreadable200)
            return {"Success, no popup, saved TVL 0, paid 2, journal paid", false};
        // The slow request and the answers spoiled after the handler reach the service, which
        // pays; a drop before the handler leaves it unpaid, and the game cannot tell which.
        if (f == "a dropped connection")
            return {
                "FailedMaybePaid, popup \"Prepaid Rewards\", saved TVL 0, paid 0, "
                "journal unconfirmed",
                false};
        if (unreadable200 || f == "latency past the time-out" ||
            f == "a dropped connection after the handler ran")
            return {
                "FailedMaybePaid, popup \"Prepaid Rewards\", saved TVL 0, paid 2, "
                "journal unconfirmed",
                false};
        return {"FailedNotPaid, popup \"Claim Error\", saved TVL 2, paid 0, journal refused"};
    }
    return {"no popup, new errors 0, logged in"};  // the track is fire and forget
}

// The parameters are row numbers, the flow first and the fault second, in the order Combine builds
// them below.
class FaultMatrixTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FaultMatrixTest, EndsInTheFailureStateAndLosesNothing) {
    const Flow& flow = kFlows[std::get<0>(GetParam())];
    const Fault& fault = kFaults[std::get<1>(GetParam())];
    RunningEmulator emulator;
    RunningPartner partner;
    emulator.Call(platform::HttpMethod::Put, std::string("/db/players/") + kAccount + ".json",
                  R"({"coins":7})");
    Json settings = fault.settings;
    settings["prefix"] = flow.prefix;
    // A 200 means the service acted: for a payment, a spoiled 200 is spoiled after it paid.
    if (flow.acts200 && settings.value("status", 0) == 200) settings["after"] = true;
    if (flow.partner) {
        partner.SetFault(settings);
    } else {
        emulator.SetFault(settings);
    }
    TempFolder data;
    MatrixGame game(emulator, partner, data.Path());
    Services services{emulator, partner};
    game.world.Step(2);  // the managers have started and hold the player's values
    if (flow.prepare) flow.prepare(game, services);
    const std::string holdings = game.Holdings();
    const Expectation expected = Expected(flow, fault);
    EXPECT_EQ(flow.run(game, services, fault), expected.state);
    if (expected.keepsHoldings) {
        EXPECT_EQ(game.Holdings(), holdings);
    }
    game.AcceptErrors();
}

// The upper ends come from the tables' sizes, so a new row in either one joins the matrix by
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cells, FaultMatrixTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kFlows))),
                       ::testing::Range(0, static_cast<int>(std::size(kFaults)))),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, and must be unique. "server
        // tables (a read)" with "500" becomes server_tables__a_read__500. Two rows that differ
        // only in punctuation would get the same name.
        std::string name = std::string(kFlows[std::get<0>(info.param)].name) + "_" +
                           kFaults[std::get<1>(info.param)].name;
        for (char& c : name) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
