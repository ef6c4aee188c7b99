#pragma once
// The ordered list of levels, the current one, and the endless-mode switch.
#include <string>

#include "engine/event.h"
#include "game/core/base_manager.h"
#include "game/gameplay/level_data.h"

namespace engine {
class Registry;
}

namespace game {

class LevelManager : public BaseManager<LevelManager> {
public:
    LevelDatabase* levelList = nullptr;
    LevelRating ratingReq;
    int currLevel = -1;
    bool isEndless = false;
    bool useAreaSystem = false;
    std::string targetEndlessScene = "GameScene";
    engine::Event<> OnContinue;
    engine::Event<> OnGameStart;

    bool IsEndless() const { return isEndless; }
    bool UseAreaSystem() const { return useAreaSystem; }
    /// The rating thresholds of the current level (or of endless mode).
    const LevelRating& CurrRatingReq() const;
    /// The scene of the current level (or of endless mode).
    std::string CurrLevelName() const;
    /// Moves to the next level (unless the current one is the last) and names its scene.
    /// Reading it is the step that advances the game.
    std::string NextLevelName();
    /// True when the current level is the last one.
    bool ReachedMaxLevel() const;
    void SetCurrLevel(int id) { currLevel = id; }
    void ToggleEndless() { isEndless = !isEndless; }
    void ContinueGame() { OnContinue.Raise(); }
    void GameDoStart() { OnGameStart.Raise(); }

    static void Register(engine::Registry& r);

private:
    const LevelData* CurrentLevel() const;
};

}  // namespace game
