#pragma once
// How tests configure the game: the engine over the shipped content or over a data folder of
// their choosing, and the backend client pointed at the hosted backend's stand-in on loopback,
// or kept offline with only a server-time answer.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "game/foundations/network_services.h"
#include "platform/files.h"
#include "tests/support/fake_network.h"
#include "tests/support/running_emulator.h"
#include "tests/support/test_world.h"

namespace testing_support {

/// The engine over `dataFolder`; an empty one gives the test world a fresh folder of its own.
inline engine::EngineConfig DataConfig(std::filesystem::path dataFolder = {}) {
    engine::EngineConfig config;
    config.dataFolder = std::move(dataFolder);
    return config;
}

/// The engine over the shipped content folder.
inline engine::EngineConfig ShippedConfig(std::filesystem::path dataFolder = {}) {
    engine::EngineConfig config = DataConfig(std::move(dataFolder));
    config.assetsFolder = GALERUN_ASSETS_DIR;
    return config;
}

/// Adds a scene of the shipped content by its file name, as the game has it.
inline void AddShippedScene(TestWorld& world, const std::string& name) {
    const auto scene =
        platform::ReadFile(std::filesystem::path(GALERUN_ASSETS_DIR) / "scenes" / (name + ".json"));
    if (!scene) {
        ADD_FAILURE() << "no shipped scene " << name;
        return;
    }
    world.AddScene(name, *scene);
}

/// The backend client's addresses, all on the stand-in.
inline game::BackendSettings StandInBackend(RunningEmulator& emulator) {
    game::BackendSettings settings;
    settings.serviceUrl = emulator.Get().BaseUrl();
    settings.databaseUrl = emulator.Get().DatabaseUrl();
    settings.serverTimeUrl = emulator.Get().TimeUrl();
    return settings;
}

/// Services with no network: every HTTP request gets `timeAnswer` and the backend never gets
/// ready. `http`, when given, is set to the HTTP client (to read what was asked).
inline std::unique_ptr<game::NetworkServices> OfflineServices(platform::HttpResponse timeAnswer,
                                                              FakeHttp** http = nullptr) {
    auto queue = std::make_shared<platform::CompletionQueue>();
    auto client = std::make_unique<FakeHttp>(queue, std::move(timeAnswer));
    if (http) *http = client.get();
    game::BackendSettings settings;
    settings.serverTimeUrl = "https://time.example.com/GetTime";
    return std::make_unique<game::NetworkServices>(queue, std::move(client),
                                                   std::make_unique<PendingBackend>(), settings);
}

}  // namespace testing_support
