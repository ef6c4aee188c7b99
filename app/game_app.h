#pragma once
// Wires the engine, the content and the game together for one run of the executable.
#include <memory>
#include <string>
#include <thread>

#include "app/config.h"
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/window.h"
#include "engine/log.h"
#include "platform/files.h"

namespace devservices {
class BackendEmulator;
class NativeAdSource;
class PartnerService;
}  // namespace devservices

namespace game {
struct TVLSettings;
}

namespace app {

class FramePacer;

class GameApp {
public:
    GameApp(Options options, Config config);
    ~GameApp();

    /// Sets up the data folder, the log and the content; false (with the reason logged)
    /// when the game cannot start.
    bool Init();
    /// Runs until the configured time is up, the script quits or a signal arrives.
    int Run();
    /// The exit code when Init fails: 2 for a usage error, 1 otherwise.
    int FailureCode() const { return failureCode_; }

    engine::Engine& GetEngine() { return *engine_; }
    /// The state written by --dump-state.
    platform::Json DescribeState();

private:
    void WriteStateDump();
    void OpenDevices();
    void RunWindowFrames();
    void RunHeadlessFrames();
    void SleepUntilNextFrame(FramePacer& pacer);
    bool StartNetworkServices(const std::filesystem::path& dataFolder);
    bool StartPartnerService(const std::filesystem::path& dataFolder);
    /// Points `settings` at the stand-in, or leaves them empty when it cannot start.
    void StartPartnerStandIn(const std::filesystem::path& folder, game::TVLSettings& settings);
    /// Logs why a configuration value cannot be used and makes the failure a usage error.
    bool RefuseConfig(const std::string& why);
    void InstallCompanion(const std::string& packageName, const std::string& accessToken);

    Options options_;
    Config config_;
    void LogSummary();
    bool CheckSaves(const std::filesystem::path& dataFolder);

    std::unique_ptr<platform::FileLock> dataFolderLock_;
    std::unique_ptr<devservices::BackendEmulator> backendStandIn_;  // when no backend is configured
    std::unique_ptr<devservices::PartnerService> partnerStandIn_;   // when no partner is configured
    std::unique_ptr<devservices::NativeAdSource>
        nativeAdStandIn_;    // when no ad network is configured
    std::thread companion_;  ///< the partner app's stand-in at work while the game is away
    std::unique_ptr<engine::Engine> engine_;
    engine::ScopedConnection beforeQuit_;  ///< keeps the state dump on the engine's quit
    std::shared_ptr<engine::ConsoleSink> console_;
    std::shared_ptr<engine::FileSink> logFile_;
    bool stateWritten_ = false;
    platform::Json finalState_;  ///< the state as the engine began to quit
    int failureCode_ = 1;
    bool stateWriteFailed_ = false;
    engine::Window* window_ = nullptr;  ///< owned by the engine; null when headless
};

}  // namespace app
