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
    bool Logged(std::string_view text) const { return log->Contains(engine::LogLevel::Info, text); }
};

BootResult Boot(const std::filesystem::path& data, app::Config config = {},
                std::string serverTables = {}) {
    BootResult result;
    engine::ScopedLogSink capture(result.log);
    app::Options options;
    options.headless = true;
    options.seconds = 1.0;
    options.dataDir = data.string();
    options.serverTablesFile = std::move(serverTables);
    options.dumpStateFile = (data / "state.json").string();
    app::GameApp game(options, std::move(config));
    EXPECT_TRUE(game.Init());
    game.Run();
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

}  // namespace
