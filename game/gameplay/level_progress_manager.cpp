/*
 * Turns the end of a run into a result, stars and coins. Start loads the saved stars, then listens
 * for the game start, which notes the time, and for the game end, which builds the result. A win
 * also pays its bonus and records its stars. The run's earnings are filled in by the following
 * Update, so the coins and premium in LastRun stay 0 until then. Best stars are indexed by the
 * level's numeric id and saved only when one improves.
 */
#include "game/gameplay/level_progress_manager.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/economy/currency_manager.h"
#include "game/gameplay/clock_controller.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/score_manager.h"

namespace game {

void LevelProgressManager::Register(engine::Registry& r) {
    engine::RegisterComponent<LevelProgressManager>(r, "LevelProgressManager");
}

int LevelProgressManager::StarsFor(float score, const LevelRating& rating) {
    const auto& reqs = rating.ScoreReqs();
    // Counts the thresholds reached, so their order does not matter and an exact match counts: 250
    // against 100, 200 and 300 gives 2.
    return static_cast<int>(
        std::count_if(reqs.begin(), reqs.end(), [score](int req) { return score >= req; }));
}

int LevelProgressManager::BestStars(int levelId) const {
    // The list only grows as far as the highest id recorded, so an id past its end has earned
    // nothing yet.
    if (levelId < 0 || levelId >= static_cast<int>(saved_.bestStars.size())) return 0;
    return saved_.bestStars[static_cast<size_t>(levelId)];
}

bool LevelProgressManager::FirstAreaWon() const {
    const LevelManager* levels = LevelManager::FindInstance();
    const LevelDatabase* table = levels ? levels->Levels() : nullptr;
    if (!table || table->data.empty()) return false;
    const std::string& first = table->data.front().Area();
    for (const LevelData& level : table->data) {
        // A level counts as won here once it has at least one star. Levels of other areas are
        // skipped.
        if (level.Area() == first && BestStars(level.IdAsInt()) == 0) return false;
    }
    return true;
}

void LevelProgressManager::Start() {
    BaseManager::Start();
    LoadStars();
    if (LevelManager* levels = LevelManager::Instance())
        Listen(levels->OnGameStart, [this] { PlayStarted(); });
    if (GameManager* gm = GameManager::Instance())
        Listen(gm->OnGameEnd, [this](bool won) { RunEnded(won); });
}

void LevelProgressManager::LoadStars() {
    if (!SaveManager::HasFile(kStarsFile)) return;
    if (auto loaded = SaveManager::LoadFile<LevelStarsSave>(kStarsFile, true)) {
        saved_ = std::move(*loaded);
        return;
    }
    // On this path saved_ stays empty, so levels read as 0 stars until they are won again.
    const std::string keptAs = SaveManager::KeepDamagedFile(kStarsFile);
    engine::Log::Error("The saved level stars could not be read: kept them as {0}",
                       keptAs.empty() ? std::string("nothing") : keptAs);
}

void LevelProgressManager::PlayStarted() {
    playStartedAt_ = engine::GetTime().time;
}

void LevelProgressManager::RunEnded(bool won) {
    LevelManager* levels = LevelManager::Instance();
    CurrencyManager* currency = CurrencyManager::Instance();
    if (!levels) return;
    LevelRunResult run;
    run.endless = levels->IsEndless();
    run.level = run.endless ? "" : levels->CurrLevelId();
    // An endless run is not a win whatever the event says, so it pays no bonus and records no
    // stars.
    run.won = won && !run.endless;
    if (const ScoreManager* score = ScoreManager::FindInstance()) {
        run.score = score->Score();
        run.goal = run.endless ? 0.0f : score->scoreReq;
    }
    // A level's stars are for winning it, and a quick win earns more; an endless run is rated
    // on its score alone.
    if (run.won) run.timeBonus = SecondsLeft();
    // Each second left counts as one point: a win at 280 with 25 seconds to go is rated as 305 and
    // passes a threshold of 300. A lost level gets 0 whatever its score.
    run.stars = run.won || run.endless ? StarsFor(run.score + static_cast<float>(run.timeBonus),
                                                  levels->CurrRatingReq())
                                       : 0;
    run.seconds = static_cast<float>(engine::GetTime().time - playStartedAt_);
    if (run.won) {
        // This is -1 when no level is current, which RecordStars ignores.
        const int id = levels->CurrLevelIdInt();
        if (const LevelData* level = levels->CurrentLevel();
            level && level->WinBonus() > 0 && currency) {
            run.winBonus = level->WinBonus();
            currency->UpdateCurrency(CurrencyType::coins, run.winBonus);
            engine::Log::Info("Win bonus: {0} coins", run.winBonus);
        }
        RecordStars(id, run.stars);
    }
    lastRun_ = run;
    // The pickup that reached the goal pays its coins after the win is reported: the run's
    // earnings are read once that has happened, on the next frame.
    earningsPending_ = true;
}

void LevelProgressManager::Update() {
    if (!earningsPending_ || !lastRun_) return;
    // Cleared so that the earnings are read once per run and later changes do not alter the
    // result.
    earningsPending_ = false;
    if (const CurrencyManager* currency = CurrencyManager::Instance()) {
        lastRun_->coins = currency->GetAccumulated(CurrencyType::coins);
        lastRun_->premium = currency->GetAccumulated(CurrencyType::premium);
    }
}

int LevelProgressManager::SecondsLeft() {
    const auto* clock = engine::FindObjectOfType<ClockController>();
    if (!clock || !clock->willCountdown) return 0;
    // The cast drops any fraction: 1 minute and 12.7 seconds gives 72.
    return std::max(0, static_cast<int>(clock->currMins * 60 + clock->currSecs));
}

void LevelProgressManager::RecordStars(int levelId, int stars) {
    // An equal or lower result stops here, so a worse replay neither lowers the best nor writes
    // the save.
    if (levelId < 0 || stars <= BestStars(levelId)) return;
    // Recording id 4 in a list of 2 grows it to 5, with 0 for the levels in between.
    if (saved_.bestStars.size() <= static_cast<size_t>(levelId))
        saved_.bestStars.resize(static_cast<size_t>(levelId) + 1, 0);
    saved_.bestStars[static_cast<size_t>(levelId)] = stars;
    SaveManager::SaveData(saved_, kStarsFile, true);
}

}  // namespace game
