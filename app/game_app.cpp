#include "app/game_app.h"

#include <atomic>
#include <csignal>
#include <random>

#include "app/save_tools.h"
#include "engine/input.h"
#include "game/ads/ad_services.h"
#include "game/register_game.h"
#include "platform/files.h"

#ifndef GALERUN_DEFAULT_ASSETS
#define GALERUN_DEFAULT_ASSETS "assets"
#endif

namespace app {
namespace {

constexpr const char* kBootScene = "_PersistentScene";
std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

}  // namespace

GameApp::GameApp(Options options, Config config) : options_(std::move(options)), config_(std::move(config)) {}

GameApp::~GameApp() {
    engine_.reset();
    if (logFile_) engine::Log::RemoveSink(logFile_);
    if (console_) engine::Log::RemoveSink(console_);
}

bool GameApp::Init() {
    console_ = std::make_shared<engine::ConsoleSink>();
    engine::Log::AddSink(console_);

    const std::filesystem::path dataFolder =
        options_.dataDir.empty() ? platform::DefaultDataFolder() : std::filesystem::path(options_.dataDir);
    std::string error;
    if (!platform::EnsureFolder(dataFolder / "logs", &error)) {
        engine::Log::Error("The data folder cannot be used: {}", error);
        return false;
    }
    logFile_ = std::make_shared<engine::FileSink>((dataFolder / "logs" / "galerun.log").string());
    engine::Log::AddSink(logFile_);

    if (!ConfigureSaveCipher(config_, &error)) {
        engine::Log::Error("The configuration cannot be used: {}", error);
        return false;
    }

    engine::EngineConfig ec;
    ec.assetsFolder = config_.assetsFolder.empty() ? std::filesystem::path(GALERUN_DEFAULT_ASSETS) : config_.assetsFolder;
    ec.dataFolder = dataFolder;
    ec.seed = options_.seedGiven ? options_.seed : std::random_device{}();
    ec.realClock = !options_.headless;
    engine_ = std::make_unique<engine::Engine>(ec);
    engine::Log::Info("Gale Run starting: data in {}, seed {}", dataFolder.string(), ec.seed);

    auto adSettings = game::AdSettings::FromConfig(config_.values, &error);
    if (!adSettings) {
        engine::Log::Error("The configuration cannot be used: {}", error);
        return false;
    }
    engine_->AddSystem(game::AdServices::CreateSimulated(std::move(*adSettings)));

    game::RegisterGameTypes(engine_->GetRegistry());
    const auto errors = engine_->LoadContent();
    if (!errors.empty()) {
        engine::Log::Error("The game cannot start: {} problem(s) in its content under {}", errors.size(),
                           ec.assetsFolder.string());
        for (const auto& e : errors) engine::Log::Error("  {}", e);
        return false;
    }

    if (!options_.scriptFile.empty()) {
        const auto text = platform::ReadFile(options_.scriptFile);
        auto script = text ? engine::InputScript::Parse(*text, &error) : std::nullopt;
        if (!script) {
            engine::Log::Error("Input script {}: {}", options_.scriptFile, text ? error : "cannot be read");
            return false;
        }
        engine_->SetInputScript(std::move(*script));
    }
    engine_->onBeforeQuit.Subscribe([this] { WriteStateDump(); });
    if (!engine_->Scenes().LoadSceneAsync(kBootScene)) return false;
    return true;
}

int GameApp::Run() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!options_.headless) {
        engine::Log::Warning("The window is not available in this build yet: running headless");
    }
    const float frameTime = 1.0f / config_.frameRate;
    engine::Engine& e = *engine_;
    const double end = options_.seconds ? *options_.seconds : -1;
    while (e.IsRunning() && !g_stopRequested) {
        if (end >= 0 && e.GetTime().unscaledTime + 1e-6 >= end) break;
        e.Step(frameTime);
    }
    e.Shutdown();
    return 0;
}

platform::Json GameApp::DescribeState() {
    engine::Engine& e = *engine_;
    platform::Json state = platform::Json::object();
    state["loadedScenes"] = e.Scenes().LoadedSceneNames();
    state["currScene"] = "";
    state["frame"] = e.GetTime().frameCount;
    state["gameSeconds"] = e.GetTime().time;
    state["unscaledSeconds"] = e.GetTime().unscaledTime;
    state["seed"] = e.Config().seed;
    DescribeSaves(state);
    return state;
}

void GameApp::WriteStateDump() {
    if (options_.dumpStateFile.empty() || stateWritten_) return;
    stateWritten_ = true;
    std::string error;
    if (!platform::AtomicWriteFile(options_.dumpStateFile, DescribeState().dump(2) + "\n", &error)) {
        engine::Log::Error("The state dump could not be written: {}", error);
    }
}

}  // namespace app
