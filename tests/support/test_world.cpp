/*
 * Builds an engine for one test, feeds it content and frames, and turns stray log lines into test
 * failures. The log capture opens before the engine is made and is read after the engine is gone,
 * so lines from start-up and teardown count too. Scenes, prefabs and assets go into the content
 * store first, and loading a scene by name then steps the same fixed frames the tests use.
 * Expected lines are only collected along the way and compared when CheckLog runs.
 */
#include "tests/support/test_world.h"

#include <algorithm>

#include "game/register_game.h"

namespace testing_support {

// `owned` must already be constructed when this runs from the initializer list, which holds
// because ownedDataFolder_ is declared before engine_.
engine::EngineConfig TestWorld::WithDataFolder(engine::EngineConfig config,
                                               std::unique_ptr<TempFolder>& owned) {
    if (config.dataFolder.empty()) {
        owned = std::make_unique<TempFolder>();
        config.dataFolder = owned->Path();
    }
    return config;
}

TestWorld::TestWorld(engine::EngineConfig config)
    : capture_(std::make_shared<engine::CaptureSink>()),
      captureScope_(std::make_unique<engine::ScopedLogSink>(capture_)),
      engine_(
          std::make_unique<engine::Engine>(WithDataFolder(std::move(config), ownedDataFolder_))) {
    game::RegisterGameTypes(engine_->GetRegistry());
}

TestWorld::~TestWorld() {
    // The engine goes before the folder it was given, and both before the log is judged.
    engine_.reset();
    ownedDataFolder_.reset();
    if (!checked_) CheckLog();
}

void TestWorld::AddScene(const std::string& name, std::string_view json) {
    const auto errors = engine_->Content().AddSceneText(name, json);
    for (const auto& e : errors) ADD_FAILURE() << e;
}

void TestWorld::AddPrefab(const std::string& name, std::string_view json) {
    const auto errors = engine_->Content().AddPrefabText(name, json);
    for (const auto& e : errors) ADD_FAILURE() << e;
}

void TestWorld::AddAsset(const std::string& name, std::string_view json) {
    const auto errors = engine_->Content().AddAssetText(name, json);
    for (const auto& e : errors) ADD_FAILURE() << e;
}

engine::Scene& TestWorld::LoadScene(const std::string& name) {
    auto op = engine_->Scenes().LoadSceneAsync(name);
    EXPECT_TRUE(op) << "no scene " << name;
    // Gives up after 1000 frames, about 16.7 s of game time, so a load that does not end fails the
    // test instead of hanging it.
    for (int i = 0; op && !op->IsDone() && i < 1000; ++i) Step();
    engine::Scene* scene = engine_->Scenes().GetSceneByName(name);
    if (!scene) {
        ADD_FAILURE() << "scene " << name << " did not load";
        // Static, so the returned reference stays valid after the failure is reported.
        static engine::Scene empty("none");
        return empty;
    }
    return *scene;
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->Step(kFrameTime);
}

void TestWorld::RunFor(double seconds) {
    engine_->RunFor(seconds, kFrameTime);
}

void TestWorld::ExpectError(std::string text) {
    expected_.emplace_back(engine::LogLevel::Error, std::move(text));
}

void TestWorld::ExpectWarning(std::string text) {
    expected_.emplace_back(engine::LogLevel::Warning, std::move(text));
}

void TestWorld::CheckLog() {
    checked_ = true;
    for (const auto& line : capture_->Lines()) {
        if (line.level == engine::LogLevel::Info) continue;
        // A match does not use an entry up: one entry covers repeats, and an entry whose line
        // never appears fails nothing.
        const bool expected = std::any_of(expected_.begin(), expected_.end(), [&](const auto& e) {
            return e.first == line.level && e.second == line.text;
        });
        if (!expected)
            ADD_FAILURE() << "unexpected " << engine::LogLevelName(line.level)
                          << " line: " << line.text;
    }
}

}  // namespace testing_support
