// The cost of saving and loading the player: one UpdateCurrency (multiply, mirror into the
// record, JSON, encrypt, atomic replace of the file) as the frame pays it and with the durable
// write waited for, and one load of "playerData" with the cipher key cached or derived anew.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "game/core/save_manager.h"
#include "game/economy/currency_manager.h"
#include "game/foundations/crypto.h"
#include "game/register_game.h"

namespace {

namespace fs = std::filesystem;

// Boots the game in a folder of its own: a scene with the save, currency and spin wheel managers
// is loaded, stepped until ready, and its saves are flushed. The benchmarks then reach the
// managers through static calls, so a SaveWorld has only to stay in scope while they run.
class SaveWorld {
public:
    SaveWorld()
        : folder_(fs::temp_directory_path() / ("galerun-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::EngineConfig config;
        config.dataFolder = folder_;
        engine_ = std::make_unique<engine::Engine>(config);
        game::RegisterGameTypes(engine_->GetRegistry());
        engine_->Content().AddSceneText("Boot", R"({ "objects": [
          { "name": "SaveManager", "components": [ { "type": "SaveManager" } ] },
          { "name": "CurrencyManager", "components": [ { "type": "CurrencyManager", "startingCoins": 250 } ] },
          { "name": "SpinWheelManager", "components": [ { "type": "SpinWheelManager" } ] } ] })");
        auto op = engine_->Scenes().LoadSceneAsync("Boot");
        while (!op->IsDone()) engine_->Step(1.0f / 60);
        // One more frame, then a flush, so that writes queued by booting do not run on into the
        // timed loop.
        engine_->Step(1.0f / 60);
        game::SaveManager::FlushWrites();
    }
    ~SaveWorld() {
        // Members are destroyed only after this body, so the engine is reset by hand before its
        // folder goes.
        engine_.reset();
        fs::remove_all(folder_);
    }

private:
    fs::path folder_;
    std::unique_ptr<engine::Engine> engine_;
};

void BM_UpdateCurrency_FrameCost(benchmark::State& state) {
    SaveWorld world;
    game::CurrencyManager* currency = game::CurrencyManager::Instance();
    currency->AddMultiplier(1);
    for (auto _ : state) currency->UpdateCurrency(game::CurrencyType::coins, 1);
    // Waits, outside the timing, for the writes the loop left pending, before the folder is
    // removed.
    game::SaveManager::FlushWrites();
}
BENCHMARK(BM_UpdateCurrency_FrameCost);

void BM_UpdateCurrency_Durable(benchmark::State& state) {
    SaveWorld world;
    game::CurrencyManager* currency = game::CurrencyManager::Instance();
    for (auto _ : state) {
        currency->UpdateCurrency(game::CurrencyType::coins, 1);
        game::SaveManager::FlushWrites();
    }
}
// Wall time, since waiting for a write uses little of this thread's CPU time.
BENCHMARK(BM_UpdateCurrency_Durable)->UseRealTime();

void BM_LoadPlayerData(benchmark::State& state) {
    SaveWorld world;
    const bool cached = state.range(0) != 0;
    // Configuring with the same settings discards the derived key without changing it, so the
    // saved file still decrypts.
    const game::CryptoSettings settings = game::Crypto::Settings();
    for (auto _ : state) {
        if (!cached) game::Crypto::Configure(settings);  // drops the derived key and IV
        benchmark::DoNotOptimize(
            game::SaveManager::LoadFile<game::PlayerSave>("playerData", false));
    }
    state.SetLabel(cached ? "key cached" : "key derived per load");
}
BENCHMARK(BM_LoadPlayerData)->Arg(1)->Arg(0);

void BM_KeyDerivation(benchmark::State& state) {
    const game::CryptoSettings settings = game::Crypto::Settings();
    for (auto _ : state) {
        // Without this, later iterations would time only the return of a cached key.
        game::Crypto::Configure(settings);
        benchmark::DoNotOptimize(game::Crypto::GetKey());
    }
    state.SetLabel("key and IV: two PBKDF2 runs of 1000 iterations");
}
BENCHMARK(BM_KeyDerivation);

}  // namespace
