/*
 * Accumulates score and streak; AddScore and the streak methods announce their results through
 * events. AddScore applies the current multiplier, then checks for the win, and a timed multiplier
 * is undone by a routine that waits out its duration.
 */
#include "game/gameplay/score_manager.h"

#include "engine/content/reflect.h"
#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"

namespace game {

void ScoreManager::Register(engine::Registry& r) {
    engine::RegisterComponent<ScoreManager>(r, "ScoreManager")
        .Field("scoreReq", &ScoreManager::scoreReq)
        .Field("scoreMult", &ScoreManager::scoreMult);
}

void ScoreManager::AddScore(int amount) {
    score += scoreMult * static_cast<float>(amount);
    UpdatedScore.Raise(score);
    const LevelManager* levels = levelManager.Get();
    // A missing level manager counts as not endless, so the requirement can still win the level.
    if (score >= scoreReq && !(levels && levels->IsEndless())) {
        if (GameManager* gm = gameManager.Get()) gm->ResolveGame(true);
    }
}

void ScoreManager::AddToStreak() {
    UpdatedStreak.Raise(++streak);
}

void ScoreManager::BreakStreak() {
    // A break with no streak running raises no event.
    if (streak == 0) return;
    streak = 0;
    UpdatedStreak.Raise(streak);
}

void ScoreManager::SetScoreMultiplier(float newScoreMult, float duration) {
    scoreMult = newScoreMult;
    StartRoutine(ResetMultiplierCR(duration));
}

engine::Routine ScoreManager::ResetMultiplierCR(float duration) {
    co_await engine::WaitForSeconds(duration);
    // Back to 1, not to what it was: the first timer to end ends every boost.
    scoreMult = 1;
}

}  // namespace game
