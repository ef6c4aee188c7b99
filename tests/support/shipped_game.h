#pragma once
// The game as it ships, headless: the real content, the boot scene, and the hosted backend
// played by its stand-in on loopback (seeded with the shipped server tables, or others);
// optionally the partner service's stand-in too.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "game/foundations/network_services.h"
#include "game/rewards/tvl_service.h"
#include "tests/support/game_config.h"
#include "tests/support/partner_phone.h"
#include "tests/support/running_emulator.h"
#include "tests/support/running_partner.h"
#include "tests/support/test_world.h"

namespace testing_support {

class ShippedGame {
public:
    /// Loads the content and the boot scene; the rest of the boot runs as frames are stepped.
    /// `adjust` may change the service addresses before the clients are made; with `partner`
    /// the TVL manager talks to that stand-in.
    explicit ShippedGame(std::filesystem::path serverTables = SeedTablesFile(),
                         const std::function<void(game::BackendSettings&)>& adjust = {},
                         RunningPartner* partner = nullptr)
        : ownEmulator_(std::make_unique<RunningEmulator>(std::move(serverTables))),
          emulator(*ownEmulator_),
          world(ShippedConfig()) {
        Boot(adjust, partner);
    }
    /// A run over stand-ins and a data folder that outlive it: the next run over them is the
    /// game started again.
    ShippedGame(RunningEmulator& backend, RunningPartner& partner,
                const std::filesystem::path& dataFolder)
        : emulator(backend), world(ShippedConfig(dataFolder)) {
        Boot({}, &partner);
    }

    /// Steps frames, letting real time pass for the network, until `done` holds; false when
    /// `seconds` of real time go by first.
    template <class Pred>
    bool StepUntil(Pred done, double seconds = 20) {
        return world.StepUntil(done, seconds, std::chrono::microseconds(200));
    }
    bool SceneLoaded(const char* name) { return world.GetEngine().Scenes().IsLoaded(name); }

private:
    std::unique_ptr<RunningEmulator> ownEmulator_;

public:
    RunningEmulator& emulator;
    TestWorld world;

private:
    void Boot(const std::function<void(game::BackendSettings&)>& adjust, RunningPartner* partner) {
        game::BackendSettings settings = StandInBackend(emulator);
        if (adjust) adjust(settings);
        world.GetEngine().AddSystem(
            game::NetworkServices::CreateDesktop(settings, world.DataFolder()));
        if (partner)
            world.GetEngine().AddSystem(
                std::make_unique<game::TVLService>(PartnerSettings(*partner)));
        const auto errors = world.GetEngine().LoadContent();
        for (const auto& e : errors) ADD_FAILURE() << e;
        world.LoadScene("_PersistentScene");
    }
};

}  // namespace testing_support
