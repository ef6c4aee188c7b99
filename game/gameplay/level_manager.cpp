/*
 * Keeps the place in the level table and turns it into scene names, ids and rating thresholds.
 * CurrentLevel does the bounds check that those lookups rely on, while endless mode bypasses the
 * table for its own scene and thresholds. Loading, retrying, continuing and starting a game each
 * add one to the start count, which core code reads through the hooks that Register installs.
 */
#include "game/gameplay/level_manager.h"

#include "engine/content/reflect.h"
#include "game/core/core_hooks.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"

namespace game {

const LevelData* LevelManager::CurrentLevel() const {
    // The initial -1 fails this test. In a table of 10 levels, 0 to 9 pass.
    if (!levelList || currLevel < 0 || currLevel >= levelList->ListCount()) return nullptr;
    return &levelList->data[static_cast<size_t>(currLevel)];
}

const LevelRating& LevelManager::CurrRatingReq() const {
    // Lets a reference be returned even when no level is current. It holds no thresholds, so it
    // rates any score at zero stars.
    static const LevelRating none;
    if (isEndless) return ratingReq;
    const LevelData* level = CurrentLevel();
    return level ? level->Rating() : none;
}

std::string LevelManager::CurrLevelName() const {
    if (isEndless) return targetEndlessScene;
    const LevelData* level = CurrentLevel();
    if (!level) {
        engine::Log::Error("There is no level {0} in the level list", currLevel);
        return "";
    }
    return level->SceneName();
}

std::string LevelManager::NextLevelName() {
    if (isEndless) return targetEndlessScene;
    // Each call moves on by one, so a caller that needs the name twice must keep the result.
    // Endless mode returns above and leaves the index alone.
    if (!ReachedMaxLevel()) ++currLevel;
    return CurrLevelName();
}

bool LevelManager::ReachedMaxLevel() const {
    return !levelList || levelList->LimitReached(currLevel + 1);
}

void LevelManager::Register(engine::Registry& r) {
    // The hooks look the manager up at each call instead of holding a pointer, and answer 0, false
    // or an empty name without one.
    CoreHooks& hooks = CoreHooks::Get();
    hooks.playStarts = [] {
        const LevelManager* levels = Instance();
        return levels ? levels->PlayStarts() : 0;
    };
    hooks.endless = [] {
        const LevelManager* levels = Instance();
        return levels && levels->IsEndless();
    };
    hooks.nextLevelName = [] {
        LevelManager* levels = Instance();
        return levels ? levels->NextLevelName() : std::string();
    };
    engine::RegisterComponent<LevelManager>(r, "LevelManager")
        .Field("levelList", &LevelManager::levelList)
        .Field("ratingReq", &LevelManager::ratingReq)
        .Field("isEndless", &LevelManager::isEndless)
        .Field("useAreaSystem", &LevelManager::useAreaSystem)
        .Field("targetEndlessScene", &LevelManager::targetEndlessScene)
        .Method("ToggleEndless", &LevelManager::ToggleEndless)
        .Method("RetryLevel", &LevelManager::RetryLevel)
        .Method("LoadNextLevel", &LevelManager::LoadNextLevel);
}

}  // namespace game

namespace game {

std::string LevelManager::CurrLevelId() const {
    const LevelData* level = CurrentLevel();
    return level ? level->ID() : "";
}

int LevelManager::CurrLevelIdInt() const {
    const LevelData* level = CurrentLevel();
    return level ? level->IdAsInt() : -1;
}

void LevelManager::LoadNextLevel() {
    if (ReachedMaxLevel()) engine::Log::Error("Reached max level");
    // The index advances inside this call, and only when there is a scene controller to load the
    // result.
    if (SceneController* scenes = SceneController::Instance()) scenes->SwitchScene(NextLevelName());
    ++playStarts_;
}

void LevelManager::RetryLevel() {
    SceneController* scenes = SceneController::Instance();
    if (scenes && isEndless) scenes->CloseSceneAsync("Continue");
    if (scenes) scenes->SwitchScene(CurrLevelName());
    if (CurrencyManager* currency = CurrencyManager::Instance()) currency->TrackLevelEarnings();
    ++playStarts_;
}

void LevelManager::ContinueGame() {
    // Counted before the event is raised, so listeners already see the new run's number.
    ++playStarts_;
    OnContinue.Raise();
}

void LevelManager::GameDoStart() {
    ++playStarts_;
    OnGameStart.Raise();
}

}  // namespace game
