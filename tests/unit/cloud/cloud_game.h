#pragma once
// A headless game world with a CloudManager whose backend client talks to a real emulator
// over loopback, for tests of anything that reads server tables or logs events.
#include <string>
#include <string_view>

#include "game/cloud/cloud_manager.h"
#include "game/foundations/network_services.h"
#include "tests/support/game_config.h"
#include "tests/support/test_world.h"

namespace testing_support {

// A game world whose backend client talks to a real emulator over loopback.
class CloudGame {
public:
    CloudGame(RunningEmulator& emulator, const std::filesystem::path& data,
              std::string serviceUrl = {}) {
        game::BackendSettings settings = StandInBackend(emulator);
        if (!serviceUrl.empty()) settings.serviceUrl = serviceUrl;
        world.GetEngine().AddSystem(game::NetworkServices::CreateDesktop(settings, data));
        onReady = game::CloudManager::OnBackendReady.Sink().Connect([this] { ++readyRaised; });
        world.AddScene(
            "Boot",
            R"({ "objects": [ { "name": "Cloud", "components": [ { "type": "CloudManager" } ] } ] })");
        world.LoadScene("Boot");
        cloud = world.GetEngine().FindObjectOfType<game::CloudManager>();
    }

    /// Steps frames (letting real time pass for the network) until `done` holds.
    template <class Pred>
    bool StepUntil(Pred done, double seconds = 10) {
        return world.StepUntil(done, seconds);
    }
    bool Logged(std::string_view text) {
        return world.LogCapture().Contains(engine::LogLevel::Info, text);
    }
    int CountStartingWith(std::string_view prefix) {
        int n = 0;
        for (const auto& line : world.LogCapture().Lines()) n += line.text.starts_with(prefix);
        return n;
    }
    /// Marks the one error line that starts with `prefix` as expected and returns it.
    std::string ExpectErrorStartingWith(std::string_view prefix) {
        for (const auto& line : world.LogCapture().Lines()) {
            if (line.level == engine::LogLevel::Error && line.text.starts_with(prefix)) {
                world.ExpectError(line.text);
                return line.text;
            }
        }
        ADD_FAILURE() << "no error line starting with " << prefix;
        return {};
    }

    TestWorld world;
    game::CloudManager* cloud = nullptr;
    int readyRaised = 0;
    engine::ScopedConnection onReady;
};

}  // namespace testing_support
