/*
 * Compares the live score and health with the remembered pair at the start of each frame and logs
 * when either differs. A frame without both objects resets the pair to -1, which separates one
 * level from the next.
 */
#include "app/level_progress_log.h"

#include "engine/log.h"
#include "game/gameplay/clock_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/score_manager.h"

namespace app {

void LevelProgressLog::BeginFrame(engine::Engine& engine) {
    const auto* score = engine.FindObjectOfType<game::ScoreManager>();
    const auto* health = engine.FindObjectOfType<game::HealthController>();
    if (!score || !health) {
        score_ = health_ = -1;  // no level: the next one reports from its start
        return;
    }
    if (score->Score() == score_ && health->CurrVal() == health_) return;
    // Read before score_ is overwritten below, since the -1 left by the reset is the only mark of
    // a new level.
    const bool first = score_ < 0;
    score_ = score->Score();
    health_ = health->CurrVal();
    if (first) return;  // the level's start is not news
    const auto* clock = engine.FindObjectOfType<game::ClockController>();
    engine::Log::Info("Score {0} of {1}, health {2} of {3}, clock {4}", score_, score->scoreReq,
                      health_, health->MaxVal(), clock ? clock->ClockString() : "-");
}

}  // namespace app
