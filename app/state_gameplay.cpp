/*
 * Takes a snapshot of the running level and of the level progress for the state dump. Each value
 * is read from whichever live object holds it, and nothing in the game is changed. The set of keys
 * is the same in every dump: where an object is missing, its keys get null, zero, false or an
 * empty array, so a reader need not test for them.
 */
#include "app/state_gameplay.h"

#include "game/core/game_manager.h"
#include "game/gameplay/clock_controller.h"
#include "game/gameplay/game_scene_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/level_progress_manager.h"
#include "game/gameplay/player_magnet.h"
#include "game/gameplay/score_manager.h"
#include "game/gameplay/spawner.h"

namespace app {

namespace {

// The best stars of each level, and how the last run ended (null before one has).
void DescribeProgress(engine::Engine& e, platform::Json& state) {
    const auto* progress = e.FindObjectOfType<game::LevelProgressManager>();
    const auto* levels = e.FindObjectOfType<game::LevelManager>();
    platform::Json stars = platform::Json::array();
    // Stars follow the order of the level table, one entry per row, so an entry's position gives
    // the row and not the level id. Without the table or either manager the array stays empty.
    if (progress && levels && levels->Levels()) {
        for (const auto& level : levels->Levels()->data)
            stars.push_back(progress->BestStars(level.IdAsInt()));
    }
    state["levelStars"] = stars;
    const game::LevelRunResult* run =
        progress && progress->LastRun() ? &*progress->LastRun() : nullptr;
    // A default-made Json is null, which tells a reader that no run has ended, as opposed to a run
    // that ended with a score of 0.
    state["lastRun"] =
        run ? platform::Json{{"level", run->level},      {"endless", run->endless},
                             {"won", run->won},          {"score", run->score},
                             {"goal", run->goal},        {"timeBonus", run->timeBonus},
                             {"stars", run->stars},      {"seconds", run->seconds},
                             {"coins", run->coins},      {"premium", run->premium},
                             {"winBonus", run->winBonus}}
            : platform::Json();
}

}  // namespace

void DescribeGameplay(engine::Engine& e, platform::Json& state) {
    const auto* levels = e.FindObjectOfType<game::LevelManager>();
    const std::string levelId = levels ? levels->CurrLevelId() : "";
    // An empty id, from a missing manager or from no current level, becomes null.
    state["level"] = levelId.empty() ? platform::Json() : platform::Json(levelId);
    state["endlessMode"] = levels && levels->IsEndless();
    const auto* score = e.FindObjectOfType<game::ScoreManager>();
    // Null here means there is no score object; 0 is a real score. The requirement, multiplier,
    // health and clock follow the same rule, while streak and the item values below fall back to
    // 0.
    state["score"] = score ? platform::Json(score->Score()) : platform::Json();
    state["scoreReq"] = score ? platform::Json(score->scoreReq) : platform::Json();
    state["scoreMultiplier"] = score ? platform::Json(score->scoreMult) : platform::Json();
    const auto* health = e.FindObjectOfType<game::HealthController>();
    state["health"] = health ? platform::Json(health->CurrVal()) : platform::Json();
    state["streak"] = score ? score->streak : 0;
    // The items in force: shield charges left, seconds of magnet and of slow time left.
    state["shieldCharges"] = health ? health->ShieldCharges() : 0;
    const auto* magnet = e.FindObjectOfType<game::PlayerMagnet>();
    state["magnetSeconds"] = magnet ? magnet->timeLeft : 0.0f;
    const auto* scene = e.FindObjectOfType<game::GameSceneController>();
    state["slowTimeSeconds"] = scene ? scene->slowTimeLeft : 0.0f;
    const auto* gm = e.FindObjectOfType<game::GameManager>();
    // Stays null until the run is resolved, so an undecided level is not reported as lost. For
    // example, a resolved run without a win gives "lost", and the same run one step earlier gives
    // null.
    state["gameResult"] = gm && levels && gm->RunResolved()
                              ? platform::Json(gm->IsWinResult() ? "won" : "lost")
                              : platform::Json();
    state["currDeathCount"] = gm ? gm->CurrDeathCount() : 0;
    // Reached through the game manager's own reference instead of a search, so both the manager
    // and the reference may be empty; either way the count is 0.
    const game::Spawner* spawner = gm ? gm->spawner.Get() : nullptr;
    state["spawnedCount"] = spawner ? spawner->SpawnedCount() : 0;
    const auto* clock = e.FindObjectOfType<game::ClockController>();
    state["clock"] = clock ? platform::Json(clock->ClockString()) : platform::Json();
    DescribeProgress(e, state);
}

}  // namespace app
