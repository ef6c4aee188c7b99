#pragma once
// One log line each time a playing level's score or health changes: what a bot run (the
// headless demo, a balance sweep) shows of the level as it goes, so its log reads like the game.
#include "engine/core/engine.h"

namespace app {

class LevelProgressLog : public engine::EngineSystem {
public:
    void BeginFrame(engine::Engine& engine) override;

private:
    float score_ = -1, health_ = -1;
};

}  // namespace app
