#pragma once
// The ordered list of levels, the current one, the endless-mode switch, and the events of
// the start of play and of a continue after a loss.
#include <string>

#include "engine/core/event.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"
#include "game/gameplay/level_data.h"

namespace game {

class LevelManager : public BaseManager<LevelManager> {
public:
    LevelDatabase* levelList = nullptr;
    LevelRating ratingReq;
    int currLevel = -1;
    bool isEndless = false;
    bool useAreaSystem = false;
    std::string targetEndlessScene = "GameScene";
    engine::Event<LevelManager> OnContinue;
    engine::Event<LevelManager> OnGameStart;

    const LevelDatabase* Levels() const { return levelList; }
    bool IsEndless() const { return isEndless; }
    bool UseAreaSystem() const { return useAreaSystem; }
    /// The rating thresholds of the current level (or of endless mode).
    const LevelRating& CurrRatingReq() const;
    /// The scene of the current level (or of endless mode).
    std::string CurrLevelName() const;
    /// Moves to the next level (unless the current one is the last) and names its scene.
    /// Reading it is the step that advances the game.
    std::string NextLevelName();
    /// The current level's id ("" before a level is chosen), and the same as a number.
    std::string CurrLevelId() const;
    int CurrLevelIdInt() const;
    /// True when the current level is the last one.
    bool ReachedMaxLevel() const;
    /// Loads the next level's scene (the last one again, with an error line, at the end).
    void LoadNextLevel();
    /// Loads the current level's scene afresh and starts counting its earnings.
    void RetryLevel();
    void SetCurrLevel(int id) { currLevel = id; }
    void ToggleEndless() { isEndless = !isEndless; }
    void SetEndless(bool on) { isEndless = on; }
    /// The current level's record, or none before one is chosen.
    const LevelData* CurrentLevel() const;
    void ContinueGame();
    void GameDoStart();
    /// Counts the starts of play (a level's start and every continue): a run is what lies
    /// between two of them, and resolves once.
    int PlayStarts() const { return playStarts_; }

    static void Register(engine::Registry& r);

private:
    int playStarts_ = 0;
};

}  // namespace game
