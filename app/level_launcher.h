#pragma once
// Starts a level from the command line the way the level select does: once the boot has
// reached the main menu, the level is chosen and loaded (or endless mode switched on).
#include <string>

#include "engine/core/engine.h"

namespace app {

class LevelLauncher : public engine::EngineSystem {
public:
    /// A level id of the level table, or "endless".
    explicit LevelLauncher(std::string level) : level_(std::move(level)) {}

    /// True when `level` names a row of the shipped level table or endless mode.
    static bool IsKnownLevel(engine::Engine& engine, const std::string& level);

    void LateFrame(engine::Engine& engine) override;

private:
    std::string level_;
    bool started_ = false;
};

}  // namespace app
