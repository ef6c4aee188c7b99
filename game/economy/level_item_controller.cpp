/*
 * Fills one level row and starts its level on a tap, with the lock object's active state as the
 * only record of whether the row is locked.
 */
#include "game/economy/level_item_controller.h"

#include "engine/reflect.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/level_manager.h"

namespace game {

void LevelItemController::Register(engine::Registry& r) {
    engine::RegisterComponent<LevelItemController>(r, "LevelItemController")
        .Field("lockDisplay", &LevelItemController::lockDisplay)
        .Field("levelName", &LevelItemController::levelName)
        .Method("LoadLevel", &LevelItemController::LoadLevel);
}

void LevelItemController::Initialize(const LevelData& dataToLoad) {
    // Keeps a pointer, so the level data must outlive this row.
    levelData = &dataToLoad;
    if (engine::Text* label = levelName.Get()) label->SetText(dataToLoad.LevelName());
    const LevelManager* levels = LevelManager::Instance();
    // Before any level was played the current id is -1: only the first level is open.
    const int current = levels ? levels->CurrLevelIdInt() : -1;
    // One level past the current is open: with current 3, level 4 opens and 5 is locked.
    if (engine::SceneObject* lock = lockDisplay.Get())
        lock->SetActive(current + 1 < dataToLoad.IdAsInt());
}

void LevelItemController::LoadLevel() {
    const engine::SceneObject* lock = lockDisplay.Get();
    // A row without a lock object counts as open.
    if (!levelData || (lock && lock->ActiveSelf())) return;
    LevelManager* levels = LevelManager::Instance();
    if (!levels) return;
    // Must precede RetryLevel, which is given no level id.
    levels->SetCurrLevel(levelData->IdAsInt());
    levels->RetryLevel();
}

}  // namespace game
