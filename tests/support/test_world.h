#pragma once
// The headless test world: an engine with the game's types registered, content added from
// inline JSON, frames stepped at a fixed rate, and the log captured. A test fails on an
// error line it did not expect (ExpectError/ExpectWarning mark the expected ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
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
