// The headless game boots against the backend stand-in over loopback: the embedded one by
// default, or one named by the configuration.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "tests/support/running_emulator.h"

namespace {

using testing_support::RunningEmulator;
using testing_support::TempFolder;

struct BootResult {
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    platform::Json state;
    int exitCode = -1;
    bool Logged(std::string_view text) const { return log->Contains(engine::LogLevel::Info, text); }
};

struct BootRun {
    double seconds = 1.0;
    bool fast = false;
    std::string scriptFile;
};

BootResult Boot(const std::filesystem::path& data, app::Config config = {},
                std::string serverTables = {},
                std::function<void(const BootResult&)> beforeRun = nullptr, BootRun run = {}) {
    BootResult result;
    engine::ScopedLogSink capture(result.log);
    app::Options options;
    options.headless = true;
    options.seconds = run.seconds;
    options.fast = run.fast;
    options.scriptFile = run.scriptFile;
    options.dataDir = data.string();
    options.serverTablesFile = std::move(serverTables);
    options.dumpStateFile = (data / "state.json").string();
    app::GameApp game(options, std::move(config));
    EXPECT_TRUE(game.Init());
    if (beforeRun) beforeRun(result);
    result.exitCode = game.Run();
    const auto dump = platform::ReadFile(options.dumpStateFile);
    result.state = platform::Json::parse(dump.value_or("{}"), nullptr, false);
    return result;
}

TEST(BackendBoot, EmbeddedStandInByDefault) {
    TempFolder data;
    const BootResult boot = Boot(data.Path());
    EXPECT_TRUE(boot.Logged("Backend Ready"));
    EXPECT_EQ(boot.state["backendReady"], true);
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "services" / "backend.sqlite"));
    EXPECT_EQ(boot.log->Count(engine::LogLevel::Error), 0u);
    // They hold the player's ids and records: nobody else on the machine may read them.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << entry.path();
    }
    EXPECT_GE(files, 3u);  // the database, the log, the backend user at least
}

TEST(BackendBoot, ServerTablesFlagSeedsTheEmbeddedStandIn) {
    TempFolder data;
    const auto tables = data.Path() / "tables.json";
    ASSERT_TRUE(platform::AtomicWriteFile(tables, R"({"appVersion":{"minVal":99}})"));
    Boot(data.Path() / "game");
    Boot(data.Path() / "game", {}, tables.string());  // applied even though seeded before

    RunningEmulator reopened({}, data.Path() / "game" / "services");
    EXPECT_EQ(reopened.Json("/db/appVersion/minVal.json"), 99);
    EXPECT_EQ(reopened.Json("/db/tvlValues/dailyLogin/val.json"), 5);  // the rest is kept
}

TEST(BackendBoot, ConfiguredBackendIsUsedInstead) {
    RunningEmulator external;
    TempFolder data;
    app::Config config;
    config.values = {{"backendUrl", external.Get().BaseUrl()},
                     {"databaseUrl", external.Get().DatabaseUrl()}};
    const BootResult boot = Boot(data.Path(), config);
    EXPECT_TRUE(boot.Logged("Backend Ready"));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "services" / "backend.sqlite"));
    // The sign-in reached the configured backend.
    bool signedIn = false;
    for (const auto& line : boot.log->Lines())
        signedIn |= line.text.starts_with("Added new user! ID: ");
    EXPECT_TRUE(signedIn);
}

// A fast run keeps to the wall clock while a request is out: the server time, 2 s slow, is
// waited for in real seconds, so a script's 10 s wait for the menu behind it does not run out
// after a few real milliseconds of frames.
TEST(BackendBoot, AFastRunWaitsForASlowAnswerInRealTime) {
    RunningEmulator external;
    external.SetFault({{"prefix", "/GetTime"}, {"latencyMs", 2000}});
    TempFolder data;
    const auto script = data.Path() / "script.json";
    ASSERT_TRUE(platform::AtomicWriteFile(
        script, R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 10 },
                     { "at": 0.5, "do": "quit" } ])"));
    app::Config config;
    config.values = {{"backendUrl", external.Get().BaseUrl()},
                     {"databaseUrl", external.Get().DatabaseUrl()}};
    const BootResult boot = Boot(data.Path() / "game", config, {}, nullptr,
                                 {.seconds = 60, .fast = true, .scriptFile = script.string()});
    EXPECT_EQ(boot.exitCode, 0) << "the script's wait ran out";
    EXPECT_EQ(boot.state["currScene"], "MainMenu") << boot.state.dump();
    EXPECT_EQ(boot.state["appState"], "Valid");
    EXPECT_EQ(boot.log->Count(engine::LogLevel::Error), 0u);
}

// Another user of the machine can reach the loopback port, but without the run's token it
// can neither lock the player out nor read anything.
TEST(BackendBoot, TheEmbeddedStandInAnswersOnlyThisGame) {
    TempFolder data;
    std::vector<long> strangerStatus;
    const BootResult boot = Boot(data.Path(), {}, {}, [&](const BootResult& started) {
        std::string url;
        for (const auto& line : started.log->Lines()) {
            if (line.text.starts_with("Backend stand-in serving at "))
                url = line.text.substr(line.text.rfind(' ') + 1);
        }
        ASSERT_FALSE(url.empty());
        platform::CompletionQueue queue;
        platform::CurlHttpClient client(
            [&](std::function<void()> fn) { queue.Post(std::move(fn)); });
        for (auto [method, path] :
             {std::pair{platform::HttpMethod::Put, "/db/appVersion/minVal.json"},
              std::pair{platform::HttpMethod::Get, "/GetTime"},
              std::pair{platform::HttpMethod::Post, "/admin/faults"}}) {
            bool done = false;
            client.Send({method, url + path, {{"Content-Type", "application/json"}}, "99", 2, 5},
                        [&](const platform::HttpResponse& r) {
                            strangerStatus.push_back(r.status);
                            done = true;
                        });
            ASSERT_TRUE(testing_support::DrainUntil(queue, [&] { return done; }));
        }
    });
    EXPECT_EQ(strangerStatus, (std::vector<long>{401, 401, 401}));
    EXPECT_EQ(boot.state["appState"], "Valid");
    EXPECT_EQ(boot.state["backendReady"], true);
}

// A full disk or a broken data folder: the stand-in cannot open its database, and the game
// starts all the same and ends in the no-connection state.
TEST(BackendBoot, AStandInThatCannotStartEndsInNoNet) {
    TempFolder data;
    std::filesystem::create_directories(data.Path() / "services" / "backend.sqlite");
    const BootResult boot = Boot(data.Path());
    EXPECT_EQ(boot.state["appState"], "NoNet");
    EXPECT_EQ(boot.state["backendReady"], false);
    bool reported = false;
    for (const auto& line : boot.log->Lines())
        reported |= line.text.starts_with("The backend stand-in cannot start: ");
    EXPECT_TRUE(reported);
}

}  // namespace
