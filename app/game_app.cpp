#include "app/game_app.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "app/autoplay_bot.h"
#include "app/config_keys.h"
#include "app/console_filter.h"
#include "app/developer_settings.h"
#include "app/frame_pacer.h"
#include "app/launcher_config.h"
#include "app/level_launcher.h"
#include "app/level_progress_log.h"
#include "app/native_ads.h"
#include "app/partner_settings.h"
#include "app/save_tools.h"
#include "app/state_ads.h"
#include "app/state_gameplay.h"
#include "app/state_menu.h"
#include "app/state_partner.h"
#include "app/state_process.h"
#include "app/state_screens.h"
#include "app/state_settings.h"
#include "app/state_ui.h"
#include "app/state_wheel.h"
#include "devservices/backend_emulator.h"
#include "devservices/companion_app.h"
#include "devservices/native_ad_source.h"
#include "devservices/partner_credentials.h"
#include "devservices/partner_service.h"
#include "devservices/service_server.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "game/ads/ad_services.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/foundations/network_services.h"
#include "game/register_game.h"
#include "game/rewards/tvl_service.h"
#include "game/ui/settings_controller.h"
#include "platform/android.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/notifications.h"

#ifndef GALERUN_ASSETS_DIR  // set by the build
#define GALERUN_ASSETS_DIR "assets"
#endif

namespace app {
namespace {

// Set by the signal handler and polled by both frame loops. The handler does nothing more because
// very little is allowed inside one; the frame under way finishes, and Run goes on to its normal
// shutdown.
std::atomic<bool> g_stopRequested{false};

void OnSignal(int) {
    g_stopRequested = true;
}

}  // namespace

GameApp::GameApp(Options options, Config config)
    : options_(std::move(options)), config_(std::move(config)) {}

GameApp::~GameApp() {
    // The companion thread uses the engine and its network services, so it has to end before the
    // engine goes. Destroying a std::thread that is still joinable would also terminate the
    // process.
    if (companion_.joinable()) companion_.join();
    engine_.reset();
    backendStandIn_.reset();  // after the clients that talk to it
    partnerStandIn_.reset();
    nativeAdStandIn_.reset();
    // The sinks go last, so that messages logged during the teardown above still reach them.
    // Either may be null when Init stopped early.
    if (logFile_) engine::Log::RemoveSink(logFile_);
    if (console_) engine::Log::RemoveSink(console_);
}

bool GameApp::Init() {
    console_ = std::make_shared<engine::ConsoleSink>(
        engine::LogLevel::Info, options_.verbose ? engine::ConsoleSink::Filter{}
                                                 : engine::ConsoleSink::Filter{IsConsoleChatter});
    engine::Log::AddSink(console_);

    const std::filesystem::path dataFolder = options_.dataDir.empty()
                                                 ? platform::DefaultDataFolder()
                                                 : std::filesystem::path(options_.dataDir);
    std::string error;
    bool diskFull = false;
    if (platform::EnsureFolder(dataFolder / "logs", &error, &diskFull)) {
        // One game per data folder: two would overwrite each other's saves.
        bool held = false;
        dataFolderLock_ =
            platform::FileLock::TryAcquire(dataFolder / "galerun.lock", &error, &held, &diskFull);
        if (!dataFolderLock_ && held) {
            engine::Log::Error("Another Gale Run is using the data folder {} ({}): close it first",
                               dataFolder.string(), error);
            return false;
        }
    }
    if (!dataFolderLock_ && !diskFull) {
        engine::Log::Error("The data folder {} cannot be written: {}", dataFolder.string(), error);
        return false;
    }
    // A fresh data folder on a full disk holds nothing to lose and nothing another game
    // holds (the lock file could not even be made): the game runs, saving nothing, and its
    // stand-ins end the boot in the no-connection popup as any unreachable server would.
    if (!dataFolderLock_)
        engine::Log::Warning("The disk of the data folder {} is full ({}): nothing is saved",
                             dataFolder.string(), error);
    logFile_ = std::make_shared<engine::FileSink>((dataFolder / "logs" / "galerun.log").string());
    engine::Log::AddSink(logFile_);
    for (const std::string& warning : CheckConfig(config_.values).warnings)
        engine::Log::Warning("{}", warning);
    if (!CheckSaves(dataFolder)) return false;

    if (config_.values.contains("packageName")) {
        const auto& package = config_.values["packageName"];
        if (!package.is_string() || package.get<std::string>().empty()) {
            return RefuseConfig("\"packageName\" is the app's package id");
        }
        platform::Android::SetPackageName(package.get<std::string>());
    }
    // The settings screen's terms-of-service and privacy-policy pages.
    for (auto [key, link] : {std::pair{"termsUrl", &game::SettingsController::defaultTosLink},
                             std::pair{"privacyUrl", &game::SettingsController::defaultPpLink}}) {
        if (!config_.values.contains(key)) continue;
        const auto& url = config_.values[key];
        if (!url.is_string() || url.get<std::string>().rfind("https://", 0) != 0) {
            return RefuseConfig(fmt::format("\"{}\" is an https:// page", key));
        }
        *link = url.get<std::string>();
    }
    if (!ConfigureAppLauncher(config_, options_.headless, &error)) {
        return RefuseConfig(error);
    }
    platform::LocalNotifications::SetOpenedFromChannel(options_.openedFromNotification);
    if (!ConfigurePhone(config_, dataFolder, &error)) {
        return RefuseConfig(error);
    }
    if (!ConfigureSaveCipher(config_, &error)) {
        return RefuseConfig(error);
    }

    engine::EngineConfig ec;
    ec.assetsFolder = config_.assetsFolder.empty() ? std::filesystem::path(GALERUN_ASSETS_DIR)
                                                   : config_.assetsFolder;
    ec.dataFolder = dataFolder;
    ec.seed = options_.seedGiven ? options_.seed : std::random_device{}();
    // A fast run's clock is its frames, as headless: the same game seconds as a paced run.
    ec.realClock = !options_.headless && !options_.fast;
    if (!ConfigureDeveloper(config_, ec, &error)) {
        return RefuseConfig(error);
    }
    engine_ = std::make_unique<engine::Engine>(ec);
    engine::Log::Info("Gale Run starting: data in {}, seed {}", dataFolder.string(), ec.seed);

    auto adSettings = game::AdSettings::FromConfig(config_.values, &error);
    if (!adSettings) {
        return RefuseConfig(error);
    }
    engine_->AddSystem(game::AdServices::CreateSimulated(std::move(*adSettings)));

    game::RegisterGameTypes(engine_->GetRegistry());
    const auto errors = engine_->LoadContent();
    if (!errors.empty()) {
        engine::Log::Error("The game cannot start: {} problem(s) in its content under {}",
                           errors.size(), ec.assetsFolder.string());
        for (const auto& e : errors) engine::Log::Error("  {}", e);
        return false;
    }

    if (!options_.level.empty()) {
        if (!LevelLauncher::IsKnownLevel(*engine_, options_.level)) {
            engine::Log::Error(
                "--level {0}: there is no such level (an id of the level table, or endless)",
                options_.level);
            failureCode_ = 2;
            return false;
        }
        engine_->AddSystem(std::make_unique<LevelLauncher>(options_.level));
    }
    if (options_.autoplay) {
        engine_->AddSystem(std::make_unique<AutoplayBot>(ec.seed));
        engine_->AddSystem(std::make_unique<LevelProgressLog>());
    }

    if (!options_.scriptFile.empty()) {
        const auto text = platform::ReadFile(options_.scriptFile);
        auto script = text ? engine::InputScript::Parse(*text, &error) : std::nullopt;
        if (!script) {
            engine::Log::Error("Input script {}: {}", options_.scriptFile,
                               text ? error : "cannot be read");
            return false;
        }
        engine_->SetInputScript(std::move(*script));
    }
    if (!StartNetworkServices(dataFolder)) return false;
    if (!StartPartnerService(dataFolder)) return false;
    if (!StartNativeAds(*engine_, config_, nativeAdStandIn_)) return false;
    // The scenes are still loaded: the state as the run ends, for the dump and the summary.
    beforeQuit_ = engine_->onBeforeQuit.Sink().Connect([this] {
        finalState_ = DescribeState();
        WriteStateDump();
    });
    if (!engine_->Scenes().LoadSceneAsync(config_.bootScene)) return false;
    for (const auto& scene : options_.scenes) {
        if (!engine_->Scenes().LoadSceneAsync(scene)) return false;
    }
    OpenDevices();
    if (!options_.screenshotFile.empty() && !window_) {
        engine::Log::Error("--screenshot needs the window: there is none in a headless run");
        return false;
    }
    return true;
}

void GameApp::OpenDevices() {
    if (options_.headless) return;
    engine::WindowConfig wc;
    wc.assetsFolder = engine_->Config().assetsFolder;
    wc.vsync = !options_.fast;  // a fast run shows frames as soon as they are drawn
    std::string error;
    auto window = engine::OpenWindow(*engine_, wc, &error);
    if (!window) {
        engine::Log::Warning("The window cannot open ({0}): running headless", error);
        return;
    }
    window_ = window.get();
    engine_->AddSystem(std::move(window));
    if (auto device = engine::OpenAudioDevice(wc.assetsFolder, &error)) {
        engine_->GetSystem<engine::AudioSystem>()->SetDevice(std::move(device));
    } else {
        engine::Log::Warning("No sound device ({0}): sounds are recorded, not played", error);
    }
}

int GameApp::Run() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (window_)
        RunWindowFrames();
    else
        RunHeadlessFrames();
    engine_->Shutdown();
    if (!window_) LogSummary();
    // A script that could not do what it says did not test what it meant to; a state dump
    // that could not be written lost what the run was for.
    return engine_->InputScriptError().empty() && !stateWriteFailed_ ? 0 : 1;
}

// A save the game cannot read would otherwise be taken for a missing one, and a new player
// saved over it.
bool GameApp::CheckSaves(const std::filesystem::path& dataFolder) {
    // Only the names in this list are guarded, so a new kind of save has to be added here. Each
    // one is looked for directly in the data folder, "highscore" as highscore.sav, and the first
    // unreadable one stops the start.
    for (const char* key : {"playerData", "playerInventory", "rateState", "highscore", "phoneID",
                            "loginDetails", "savedLoad"}) {
        const std::filesystem::path save = dataFolder / (std::string(key) + ".sav");
        if (std::string why = platform::UnreadableReason(save); !why.empty()) {
            engine::Log::Error(
                "The save {} cannot be read ({}): the game does not start, so "
                "that nothing replaces it",
                save.string(), why);
            return false;
        }
    }
    return true;
}

void GameApp::LogSummary() {
    const platform::Json& state = finalState_;
    auto text = [&](const char* key, const char* none) {
        return state.contains(key) && state[key].is_string() && !state[key].empty()
                   ? state[key].get<std::string>()
                   : std::string(none);
    };
    auto number = [&](const char* key) {
        return state.contains(key) && state[key].is_number() ? state[key].dump() : "-";
    };
    // A level that was played: how it ended, or where it stands.
    const std::string run = state.value("endlessMode", false) ? std::string("endless run")
                                                              : "level " + text("level", "-");
    std::string level;
    if (const std::string result = text("gameResult", ""); !result.empty())
        level = fmt::format(", {} {}", run, result);
    else if (state.contains("score") && state["score"].is_number())
        level =
            fmt::format(", {} playing, score {} of {}", run, number("score"), number("scoreReq"));
    engine::Log::Info(
        "Run ended: scene {}, app state {}, {} frames, {} coins, {} premium, {} spins{}",
        text("currScene", "none"), text("appState", "-"), number("frame"), number("coins"),
        number("premium"), number("spins"), level);
}

void GameApp::RunHeadlessFrames() {
    const float frameTime = 1.0f / config_.frameRate;
    engine::Engine& e = *engine_;
    const double end = options_.seconds ? *options_.seconds : -1;
    FramePacer pacer(frameTime, options_.fast);
    while (e.IsRunning() && !g_stopRequested) {
        if (end >= 0 && e.GetTime().unscaledTime + 1e-6 >= end) break;
        e.Step(frameTime);
        SleepUntilNextFrame(pacer);
    }
}

void GameApp::SleepUntilNextFrame(FramePacer& pacer) {
    const auto now = FramePacer::Clock::now();
    const auto next = pacer.NextFrame(now, platform::AwaitedRequests() > 0);
    if (next > now) std::this_thread::sleep_until(next);
}

void GameApp::RunWindowFrames() {
    // Measured frame times, capped at the configured rate (vsync usually holds it already);
    // a fast run steps the fixed frame time instead, as headless.
    using Clock = std::chrono::steady_clock;
    const float frameTime = 1.0f / config_.frameRate;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / config_.frameRate));
    engine::Engine& e = *engine_;
    const double end = options_.seconds ? *options_.seconds : -1;
    bool screenshotRequested = options_.screenshotFile.empty();
    FramePacer pacer(frameTime, options_.fast);
    auto last = Clock::now();
    auto next = last + period;
    e.Step(frameTime);
    while (e.IsRunning() && !g_stopRequested) {
        const bool shotPending = !options_.screenshotFile.empty() && !window_->ScreenshotDone();
        if (end >= 0 && e.GetTime().unscaledTime + 1e-6 >= end && !shotPending) break;
        if (!screenshotRequested && e.GetTime().unscaledTime + 1e-6 >= options_.screenshotAt) {
            window_->RequestScreenshot(options_.screenshotFile);
            screenshotRequested = true;
        }
        if (options_.fast) {
            SleepUntilNextFrame(pacer);
            e.Step(frameTime);
            continue;
        }
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        next = std::max(next + period, now);
        e.Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

platform::Json GameApp::DescribeState() {
    engine::Engine& e = *engine_;
    platform::Json state = platform::Json::object();
    state["loadedScenes"] = e.Scenes().LoadedSceneNames();
    const auto* scenes = e.FindObjectOfType<game::SceneController>();
    state["currScene"] = scenes ? scenes->CurrScene() : "";
    const auto* gm = e.FindObjectOfType<game::GameManager>();
    state["appState"] = game::AppStateName(gm ? gm->CurrAppState() : game::AppState::Valid);
    state["serverTimeStart"] = gm ? gm->ServerTimeStart().ToText() : "";
    state["currTime"] = gm ? gm->CurrTime().ToText() : "";
    state["frame"] = e.GetTime().frameCount;
    state["gameSeconds"] = e.GetTime().time;
    state["unscaledSeconds"] = e.GetTime().unscaledTime;
    state["seed"] = e.Config().seed;
    DescribeSaves(state);
    DescribeUi(e, state);
    DescribeMenu(e, state);
    DescribeWheel(e, state);
    const auto* cloud = e.FindObjectOfType<game::CloudManager>();
    state["backendReady"] = cloud && cloud->IsBackendReady();
    DescribeGameplay(e, state);
    DescribePartner(e, state);
    DescribeSettings(e, state);
    DescribeAds(e, state);
    DescribeScreens(state);
    DescribeProcess(state);
    return state;
}

// A configured "backendUrl" names a real deployment; without one the backend stand-in runs
// inside the game on a free loopback port, with its data beside the game's.
// A configuration value the game cannot use is a usage error, as a bad flag is.
bool GameApp::RefuseConfig(const std::string& why) {
    engine::Log::Error("The configuration cannot be used: {}", why);
    failureCode_ = 2;
    return false;
}

bool GameApp::StartNetworkServices(const std::filesystem::path& dataFolder) {
    const platform::Json& values = config_.values;
    auto text = [&](const char* key, std::string fallback) {
        return values.contains(key) && values[key].is_string() ? values[key].get<std::string>()
                                                               : fallback;
    };
    for (const char* key : {"backendUrl", "databaseUrl", "serverTimeUrl"}) {
        if (values.contains(key) && !values[key].is_string()) {
            engine::Log::Error("The configuration's \"{}\" is a URL in a string", key);
            return false;
        }
    }
    game::BackendSettings settings;
    settings.serviceUrl = text("backendUrl", "");
    if (settings.serviceUrl.empty()) {
        devservices::BackendEmulatorOptions options;
        options.dataFolder = dataFolder / "services";
        options.serverTables = options_.serverTablesFile.empty()
                                   ? engine_->Config().assetsFolder / "server" / "tables.json"
                                   : std::filesystem::path(options_.serverTablesFile);
        options.reseed = !options_.serverTablesFile.empty();
        // A token per run, known only to this process: nobody else on the machine can
        // change this game's backend.
        options.accessToken = devservices::MakeAccessToken();
        // One game's requests at once: a push poll waiting, a few reads and writes.
        options.workers = 2 * devservices::kGameStandInWorkers;
        std::string error;
        backendStandIn_ = devservices::BackendEmulator::Start(options, &error);
        if (backendStandIn_) {
            settings.serviceUrl = backendStandIn_->BaseUrl();
            settings.serviceHeaders = {
                {devservices::ServiceServer::kAccessHeader, options.accessToken}};
            engine::Log::Info("Backend stand-in serving at {}", settings.serviceUrl);
        } else {
            // Like any backend that cannot be reached: the boot ends in the no-connection
            // popup instead of the game failing to start.
            engine::Log::Error("The backend stand-in cannot start: {}", error);
        }
    } else if (!options_.serverTablesFile.empty()) {
        engine::Log::Warning(
            "--server-tables only seeds the built-in stand-in; \"backendUrl\" names another "
            "backend");
    }
    settings.databaseUrl = text("databaseUrl", settings.serviceUrl + "/db");
    settings.serverTimeUrl = text("serverTimeUrl", settings.serviceUrl + "/GetTime");
    engine_->AddSystem(game::NetworkServices::CreateDesktop(std::move(settings), dataFolder));
    return true;
}

// A configured partner URL names the real service; without one the partner stand-in runs
// inside the game with development credentials made up for this data folder.
bool GameApp::StartPartnerService(const std::filesystem::path& dataFolder) {
    std::string error;
    auto partner = ReadPartnerConfig(config_, options_.configFile, &error);
    if (!partner) {
        return RefuseConfig(error);
    }
    // A stand-in that cannot start (a full disk) is a partner that cannot be reached: its
    // requests fail as they would, and the game runs on.
    if (partner->useStandIn) StartPartnerStandIn(dataFolder / "services", partner->settings);
    engine_->AddSystem(std::make_unique<game::TVLService>(std::move(partner->settings)));
    return true;
}

void GameApp::StartPartnerStandIn(const std::filesystem::path& folder,
                                  game::TVLSettings& settings) {
    std::string error;
    auto credentials =
        devservices::LoadOrCreateDevCredentials(folder / devservices::kDevCredentialsFile, &error);
    if (credentials) {
        devservices::PartnerServiceOptions options;
        options.dataFolder = folder;
        options.key = credentials->key;
        options.secret = credentials->secret;
        options.appId = credentials->appId;
        // As for the backend stand-in: a token per run, known only to this process.
        options.accessToken = devservices::MakeAccessToken();
        options.workers = devservices::kGameStandInWorkers;
        partnerStandIn_ = devservices::PartnerService::Start(options, &error);
        if (partnerStandIn_) {
            settings.baseUrl = partnerStandIn_->BaseUrl();
            settings.key = credentials->key;
            settings.secret = credentials->secret;
            settings.appId = credentials->appId;
            settings.extraHeaders = {
                {devservices::ServiceServer::kAccessHeader, options.accessToken}};
            engine::Log::Info("Partner stand-in serving at {}", settings.baseUrl);
            InstallCompanion(settings.packageName, options.accessToken);
            return;
        }
    }
    engine::Log::Error("The partner stand-in cannot start: {}", error);
}

// The partner app's stand-in, "installed" unless the configuration says otherwise: launching
// it takes the focus from the game while it writes the device file and links the device at
// the partner stand-in, then gives the focus back.
void GameApp::InstallCompanion(const std::string& packageName, const std::string& accessToken) {
    const platform::Json& values = config_.values;
    if (values.contains("companionInstalled") && values["companionInstalled"] == false) return;
    platform::DesktopAppLauncher* launcher = platform::Android::DesktopLauncher();
    if (!launcher) return;
    devservices::CompanionOptions options;
    options.storageRoot = platform::Android::ExternalStorageRoot();
    options.partnerUrl = partnerStandIn_->BaseUrl();
    options.adminToken = partnerStandIn_->AdminToken();
    options.headers = {{devservices::ServiceServer::kAccessHeader, accessToken}};
    launcher->Install(packageName, [this, options] {
        game::NetworkServices* services = game::NetworkServices::Find();
        if (!services) return false;
        services->PostToMainThread([this] { engine_->SetFocus(false); });
        if (companion_.joinable()) companion_.join();
        // Outside time runs until the game has its focus back, requests or not.
        companion_ = std::thread([this, options, services, away = platform::AwaitOutsideWork()] {
            std::string error;
            const std::string account = devservices::CompanionApp(options).Link({}, &error);
            if (account.empty()) engine::Log::Error("The Tavlo app stand-in: {}", error);
            services->PostToMainThread([this, away] { engine_->SetFocus(true); });
        });
        return true;
    });
}

void GameApp::WriteStateDump() {
    if (options_.dumpStateFile.empty() || stateWritten_) return;
    stateWritten_ = true;
    std::string error;
    if (!platform::AtomicWriteFile(options_.dumpStateFile, finalState_.dump(2) + "\n", &error)) {
        engine::Log::Error("The state dump could not be written: {}", error);
        stateWriteFailed_ = true;
    }
}

}  // namespace app
