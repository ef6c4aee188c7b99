// Every outside flow of the game against every fault of the stand-in. Each cell boots a
// fresh game over the backend stand-in with the fault switched on for that flow, runs the
// flow, and checks the state the game must end in, that each callback ran exactly once, and
// that no coin, gem, item or saved TVL was lost.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/cloud/cloud_manager.h"
#include "game/cloud/network_services.h"
#include "game/core/game_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/rewards/tvl_manager.h"
#include "tests/support/running_emulator.h"
#include "tests/support/test_world.h"
#include "tests/unit/core/save_test_support.h"

namespace game {
struct TVLManagerTestAccess {
    static void LogIn(const std::string& id) {
        TVLManager::Instance()->accountId = TVLAccountData{id};
    }
};
}  // namespace game

namespace {

using platform::Json;
using testing_support::RunningEmulator;
using testing_support::TempFolder;

constexpr double kTimeout = 1.0;  // the game's request time-out in these runs
constexpr const char* kAccount = "matrix-account";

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
      {"body", R"({"localId":5,"token":[],"messages":{"seq":"x"},"minVal":{"a":1}})"}}},
    {"a truncated body", {{"status", 200}, {"body", R"({"messages":[{"seq":1,"fr)"}}},
    {"a dropped connection", {{"drop", true}}},
};

// One game over the stand-in: the managers that own the player's values, the start-up gate
// and the cloud manager.
class MatrixGame {
public:
    explicit MatrixGame(RunningEmulator& emulator, const std::filesystem::path& data)
        : world(save_test::ConfigFor(data)) {
        game::BackendSettings settings;
        settings.serviceUrl = emulator.Get().BaseUrl();
        settings.databaseUrl = emulator.Get().DatabaseUrl();
        settings.serverTimeUrl = emulator.Get().TimeUrl();
        settings.requestTimeoutSeconds = kTimeout;
        settings.pushRetrySeconds = 0.2;
        world.GetEngine().AddSystem(game::NetworkServices::CreateDesktop(settings, data));
        world.AddAsset("items", save_test::kItems);
        world.AddAsset("playerAssets", save_test::kAssets);
        world.AddAsset("icons", save_test::kIcons);
        for (const char* popup : {"NoConnectionPopup", "LoadingScreen", "MessagePopup", "MainMenu"})
            world.AddScene(popup, R"({ "objects": [] })");
        world.AddScene("Boot", save_test::BootScene(save_test::kStartingItems, "default",
                                                    save_test::kGateManagers));
        world.LoadScene("Boot");
        cloud = game::CloudManager::Instance();
        gm = game::GameManager::Instance();
    }

    template <class Pred>
    bool StepUntil(Pred done, double seconds = 8) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void RunFor(double seconds) {
        StepUntil([] { return false; }, seconds);
    }
    int Count(std::string_view prefix) {
        int n = 0;
        for (const auto& line : world.LogCapture().Lines()) n += line.text.starts_with(prefix);
        return n;
    }
    // What the player owns, as the owners report it.
    std::string Holdings() {
        auto* currency = game::CurrencyManager::Instance();
        auto* items = game::ItemManager::Instance();
        auto* tvl = game::TVLManager::Instance();
        std::string text = std::to_string(currency->GetCurrency(game::CurrencyType::coins)) + "/" +
                           std::to_string(currency->GetCurrency(game::CurrencyType::premium)) +
                           "/" + std::to_string(tvl->SavedTVL());
        for (const auto* item : items->CurrInventory())
            text += "/" + item->id + "x" + std::to_string(item->Quantity());
        return text;
    }
    // Failures are the point here: every error line is expected.
    void AcceptErrors() {
        for (const auto& line : world.LogCapture().Lines()) {
            if (line.level == engine::LogLevel::Error) world.ExpectError(line.text);
            if (line.level == engine::LogLevel::Warning) world.ExpectWarning(line.text);
        }
    }

    testing_support::TestWorld world;
    game::CloudManager* cloud = nullptr;
    game::GameManager* gm = nullptr;
};

struct Flow {
    const char* name;
    const char* prefix;  // where the fault applies
    // Runs the flow once in a started game with the fault on; returns the state reached.
    std::function<std::string(MatrixGame&, RunningEmulator&, const Fault&)> run;
};

const Flow kFlows[] = {
    {"server time", "/GetTime",
     [](MatrixGame& g, RunningEmulator&, const Fault&) {
         g.StepUntil([&] { return g.gm->CurrAppState() != game::AppState::Valid; });
         return std::string(game::AppStateName(g.gm->CurrAppState()));
     }},
    {"server tables (the version gate)", "/db/appVersion",
     [](MatrixGame& g, RunningEmulator&, const Fault&) {
         g.StepUntil([&] { return g.gm->CurrAppState() != game::AppState::Valid; });
         return std::string(game::AppStateName(g.gm->CurrAppState()));
     }},
    {"server tables (a read)", "/db/tvlValues",
     [](MatrixGame& g, RunningEmulator&, const Fault&) {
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
    {"sign-in", "/v1/accounts",
     [](MatrixGame& g, RunningEmulator&, const Fault&) {
         g.StepUntil([&] { return g.Count("Backend: Unable to sign in anon.") > 0; });
         g.RunFor(0.2);
         return "sign-in failures " + std::to_string(g.Count("Backend: Unable to sign in anon.")) +
                ", ready " + std::to_string(g.cloud->IsBackendReady());
     }},
    {"push register", "/push/register",
     [](MatrixGame& g, RunningEmulator& e, const Fault&) {
         g.RunFor(kTimeout + 0.5);
         const int early = g.Count("Received Registration Token: ");
         e.Call(platform::HttpMethod::Delete, "/admin/faults");
         g.StepUntil([&] { return g.Count("Received Registration Token: ") > 0; }, 10);
         g.RunFor(0.3);
         return "tokens while failing " + std::to_string(early) + ", after " +
                std::to_string(g.Count("Received Registration Token: "));
     }},
    {"push poll", "/push/poll",
     [](MatrixGame& g, RunningEmulator& e, const Fault&) {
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
    {"analytics", "/mp/collect",
     [](MatrixGame& g, RunningEmulator& e, const Fault&) {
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
    {"cloud save", "/db/players",
     [](MatrixGame& g, RunningEmulator& e, const Fault& f) {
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
};

// The state each flow must reach under each fault.
std::string Expected(const Flow& flow, const Fault& fault) {
    const std::string name = flow.name, f = fault.name;
    if (name == "server time" || name == "server tables (the version gate)") return "NoNet";
    if (name == "server tables (a read)") {
        // A value of the wrong types is still JSON: the read hands it on, its reader judges.
        if (f == "a body of the wrong types")
            return "read " + fault.settings["body"].get<std::string>();
        return "failed with \"\"";
    }
    if (name == "sign-in") return "sign-in failures 1, ready 1";
    if (name == "push register") return "tokens while failing 0, after 1";
    if (name == "push poll") return "messages while failing 0, after 1";
    if (name == "analytics") return "events after recovery 1";
    // The callback says whether the write landed; a 200 the client cannot tell from one.
    return std::string("called back 1 time(s) with ") +
           (f == "a body of the wrong types" ? "true" : "false") + ", cloud copy intact";
}

class FaultMatrixTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FaultMatrixTest, EndsInTheFailureStateAndLosesNothing) {
    const Flow& flow = kFlows[std::get<0>(GetParam())];
    const Fault& fault = kFaults[std::get<1>(GetParam())];
    RunningEmulator emulator;
    emulator.Call(platform::HttpMethod::Put, std::string("/db/players/") + kAccount + ".json",
                  R"({"coins":7})");
    Json settings = fault.settings;
    settings["prefix"] = flow.prefix;
    emulator.SetFault(settings);
    TempFolder data;
    MatrixGame game(emulator, data.Path());
    game.world.Step(2);  // the managers have started and hold the player's values
    const std::string holdings = game.Holdings();
    EXPECT_EQ(flow.run(game, emulator, fault), Expected(flow, fault));
    EXPECT_EQ(game.Holdings(), holdings);
    game.AcceptErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Cells, FaultMatrixTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kFlows))),
                       ::testing::Range(0, static_cast<int>(std::size(kFaults)))),
    [](const auto& info) {
        std::string name = std::string(kFlows[std::get<0>(info.param)].name) + "_" +
                           kFaults[std::get<1>(info.param)].name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
