#pragma once
// The headless test world: an engine with the game's types registered, content added from
// inline JSON, frames stepped at a fixed rate, and the log captured. A test fails on an
// error line it did not expect (ExpectError/ExpectWarning mark the expected ones).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

class TestWorld {
public:
    /// Without a data folder in `config`, the world gets a fresh temporary one of its own,
    /// removed again at the end, so saves and settings never leak between tests.
    explicit TestWorld(engine::EngineConfig config = {});
    ~TestWorld();

    engine::Engine& GetEngine() { return *engine_; }
    const std::filesystem::path& DataFolder() const { return engine_->Config().dataFolder; }
    engine::CaptureSink& LogCapture() { return *capture_; }

    /// Adds content; the test fails when it does not load.
    void AddScene(const std::string& name, std::string_view json);
    void AddPrefab(const std::string& name, std::string_view json);
    void AddAsset(const std::string& name, std::string_view json);

    /// Loads a scene additively and steps frames until it is live.
    engine::Scene& LoadScene(const std::string& name);
    void Step(int frames = 1);
    void RunFor(double seconds);
    /// Steps frames, with `pause` of real time between them for answers from services on
    /// loopback, until `done` holds; false when `seconds` of real time go by first.
    template <class Pred>
    bool StepUntil(Pred done, double seconds = 10,
                   std::chrono::microseconds pause = std::chrono::milliseconds(1)) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(pause);
        }
        return true;
    }
    static constexpr float kFrameTime = 1.0f / 60.0f;

    /// Marks an error or warning line as expected (exact text); checked at the end.
    void ExpectError(std::string text);
    void ExpectWarning(std::string text);
    /// Fails the test on error or warning lines nobody expected; called by the destructor.
    void CheckLog();

private:
    static engine::EngineConfig WithDataFolder(engine::EngineConfig config,
                                               std::unique_ptr<TempFolder>& owned);

    std::unique_ptr<TempFolder> ownedDataFolder_;
    std::shared_ptr<engine::CaptureSink> capture_;
    std::unique_ptr<engine::ScopedLogSink> captureScope_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::pair<engine::LogLevel, std::string>> expected_;
    bool checked_ = false;
};

}  // namespace testing_support
