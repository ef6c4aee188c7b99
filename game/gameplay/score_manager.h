#pragma once
// The running score of a level, with a multiplier that items raise for a while. Reaching the
// requirement wins the level, except in endless mode. Each level scene has its own, with its
// own requirement.
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class LevelManager;

class ScoreManager : public BaseManager<ScoreManager> {
public:
    float score = 0;
    float scoreReq = 5;
    float scoreMult = 1;
    engine::Event<ScoreManager, float> UpdatedScore;
    /// Good pickups in a row; a miss or a hit starts it again.
    int streak = 0;
    engine::Event<ScoreManager, int> UpdatedStreak;

    static void Register(engine::Registry& r);

    float Score() const { return score; }
    void SetScore(float value) { score = value; }
    void AddScore(int amount);
    /// Back to 0, without an event.
    void ResetScore() { score = 0; }
    void SetScoreMultiplier(float newScoreMult) { scoreMult = newScoreMult; }
    /// Sets the multiplier, and back to 1 after `duration` seconds (each call its own timer).
    void SetScoreMultiplier(float newScoreMult, float duration);
    void AddToStreak();
    /// A good one missed or a harmful one touched.
    void BreakStreak();

private:
    engine::Routine ResetMultiplierCR(float duration);

    ManagerRef<GameManager> gameManager;
    ManagerRef<LevelManager> levelManager;
};

}  // namespace game
