/*
 * Fills one level-select row and starts its level on a tap. Initialize reads the level record, the
 * current level and the best stars, and leaves its verdict in the lock object's active state;
 * Locked reads that state back, and LoadLevel refuses to start while it is set. Initialize must
 * therefore run before a tap can do anything.
 */
#include "game/economy/level_item_controller.h"

#include "engine/content/reflect.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/level_progress_manager.h"

namespace game {

void LevelItemController::Register(engine::Registry& r) {
    engine::RegisterComponent<LevelItemController>(r, "LevelItemController")
        .Field("lockDisplay", &LevelItemController::lockDisplay)
        .Field("levelName", &LevelItemController::levelName)
        .Field("levelNumber", &LevelItemController::levelNumber)
        .Field("starsDisplay", &LevelItemController::starsDisplay)
        .Field("stars", &LevelItemController::stars)
        .Method("LoadLevel", &LevelItemController::LoadLevel);
}

void LevelItemController::Initialize(const LevelData& dataToLoad) {
    // Keeps a pointer, not a copy, so the level record must outlive the row.
    levelData = &dataToLoad;
    const int id = dataToLoad.IdAsInt();
    if (engine::Text* label = levelName.Get()) label->SetText(dataToLoad.LevelName());
    if (engine::Text* number = levelNumber.Get()) number->SetText(std::to_string(id + 1));
    const LevelManager* levels = LevelManager::Instance();
    const LevelProgressManager* progress = LevelProgressManager::FindInstance();
    // Before any level was played the current id is -1: only the first level is open. A level
    // after one won before stays open too, in this run and the next.
    const int current = levels ? levels->CurrLevelIdInt() : -1;
    const bool wonBefore = progress && id > 0 && progress->BestStars(id - 1) > 0;
    // With current 2, levels 0 to 3 are open; level 4 opens only if level 3 has stars.
    const bool locked = current + 1 < id && !wonBefore;
    if (engine::SceneObject* lock = lockDisplay.Get()) lock->SetActive(locked);
    if (engine::SceneObject* shown = starsDisplay.Get()) shown->SetActive(!locked);
    const int best = progress ? progress->BestStars(id) : 0;
    for (size_t i = 0; i < stars.size(); ++i) {
        // A best of 2 with three star objects lights indices 0 and 1.
        if (engine::SceneObject* star = stars[i].Get()) star->SetActive(static_cast<int>(i) < best);
    }
}

bool LevelItemController::Locked() const {
    const engine::SceneObject* lock = lockDisplay.Get();
    return lock && lock->ActiveSelf();
}

void LevelItemController::LoadLevel() {
    if (!levelData || Locked()) return;
    LevelManager* levels = LevelManager::Instance();
    if (!levels) return;
    levels->SetEndless(false);
    // RetryLevel takes no arguments, so mode and level must be set before it.
    levels->SetCurrLevel(levelData->IdAsInt());
    levels->RetryLevel();
}

}  // namespace game
