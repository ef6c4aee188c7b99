#pragma once
// What the player has made of the levels: the best stars each level has earned (kept in the
// "levelStars" save, read at start like the other saves), the result of the run that ended
// last, and the win bonus a won level pays once. A level's win ends at its goal, so its stars
// rate the score plus the seconds left on the clock: a quicker win earns more.
#include <optional>
#include <string>
#include <vector>

#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class LevelRating;

/// The "levelStars" save: the best stars of each level, by level id.
struct LevelStarsSave {
    std::vector<int> bestStars;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("bestStars", r.bestStars);
    }
};

/// How a run ended, as the end screens and the balance tool read it.
struct LevelRunResult {
    std::string level;  ///< the level's id; "" in endless mode
    bool endless = false;
    bool won = false;
    float score = 0;
    float goal = 0;  ///< the winning score (0 in endless mode)
    /// A win's whole seconds left on the clock; they count towards its stars.
    int timeBonus = 0;
    int stars = 0;
    float seconds = 0;  ///< of play, from its start to the end
    int coins = 0;      ///< earned in the run, the win bonus included
    int premium = 0;
    int winBonus = 0;  ///< paid for this win (0 for a loss)
};

class LevelProgressManager : public BaseManager<LevelProgressManager> {
public:
    static constexpr const char* kStarsFile = "levelStars";

    /// Stars a score earns against the thresholds: one per threshold reached.
    static int StarsFor(float score, const LevelRating& rating);
    /// The best stars level `levelId` has earned; 0 before its first win.
    int BestStars(int levelId) const;
    /// Whether every level of the first area has been won: endless mode opens then.
    bool FirstAreaWon() const;
    const std::optional<LevelRunResult>& LastRun() const { return lastRun_; }

    void Start() override;
    void Update() override;

    static void Register(engine::Registry& r);

private:
    void LoadStars();
    void PlayStarted();
    void RunEnded(bool won);
    /// Whole seconds left on the level's countdown clock; 0 without one.
    static int SecondsLeft();
    /// Keeps `stars` as the level's best when it beats it, and saves.
    void RecordStars(int levelId, int stars);

    LevelStarsSave saved_;
    std::optional<LevelRunResult> lastRun_;
    double playStartedAt_ = 0;
    bool earningsPending_ = false;
};

}  // namespace game
