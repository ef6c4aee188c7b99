/*
 * Builds the level select from the level table and leads into endless mode. Start collects the
 * levels and their distinct areas; SelectArea then moves currAreaIndex and calls SpawnLevels,
 * which throws the old rows away, creates new ones and refreshes the arrows. EndlessOpen is asked
 * when the endless entry is set up and again when it is tapped.
 */
#include "game/economy/level_select_controller.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/economy/level_item_controller.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/level_progress_manager.h"

namespace game {

void LevelSelectController::Register(engine::Registry& r) {
    engine::RegisterComponent<LevelSelectController>(r, "LevelSelectController")
        .Field("levelItemPrefab", &LevelSelectController::levelItemPrefab)
        .Field("nextBtn", &LevelSelectController::nextBtn)
        .Field("prevBtn", &LevelSelectController::prevBtn)
        .Field("transitionSprite", &LevelSelectController::transitionSprite)
        .Field("transitionDisabledSprite", &LevelSelectController::transitionDisabledSprite)
        .Field("levelItemArea", &LevelSelectController::levelItemArea)
        .Field("headerText", &LevelSelectController::headerText)
        .Field("endlessBtn", &LevelSelectController::endlessBtn)
        .Field("endlessLock", &LevelSelectController::endlessLock)
        .Method("SelectArea", &LevelSelectController::SelectArea)
        .Method("PlayEndless", &LevelSelectController::PlayEndless);
}

void LevelSelectController::Start() {
    const LevelManager* manager = LevelManager::Instance();
    if (!manager) return;
    levels.clear();
    areas.clear();
    const LevelDatabase* table = manager->Levels();
    if (!table) return;
    for (const LevelData& level : table->data) {
        // Points into the table's own records, so the table must not be reloaded or resized while
        // this screen uses them.
        levels.push_back(&level);
        // Levels in areas A, B, A give the list A, B.
        if (std::find(areas.begin(), areas.end(), level.Area()) == areas.end())
            areas.push_back(level.Area());
    }
    SpawnLevels();
    const bool open = EndlessOpen();
    if (engine::SceneObject* lock = endlessLock.Get()) lock->SetActive(!open);
    if (engine::Button* button = endlessBtn.Get()) button->SetEnabled(open);
}

bool LevelSelectController::EndlessOpen() const {
    const LevelProgressManager* progress = LevelProgressManager::FindInstance();
    return progress && progress->FirstAreaWon();
}

void LevelSelectController::PlayEndless() {
    // Checked here too, so the rule does not rest on the button being disabled.
    if (!EndlessOpen()) return;
    LevelManager* levels = LevelManager::Instance();
    if (!levels) return;
    levels->SetEndless(true);
    levels->RetryLevel();
}

void LevelSelectController::SpawnLevels() {
    for (const auto& item : instantiatedItems) {
        if (engine::SceneObject* row = item.Get()) engine::Engine::Current().Destroy(row);
    }
    // The refs now name destroyed rows; without the clear, the next call would visit them again.
    instantiatedItems.clear();
    const LevelManager* manager = LevelManager::Instance();
    // The empty check guards the index below: an empty table has no area 0.
    const bool byArea = manager && manager->UseAreaSystem() && !areas.empty();
    if (byArea) {
        const std::string& area = areas[static_cast<size_t>(currAreaIndex)];
        for (const LevelData* level : levels) {
            if (level->Area() == area) SpawnLevelItem(*level);
        }
        if (engine::Text* header = headerText.Get()) header->SetText(area);
    } else {
        for (const LevelData* level : levels) SpawnLevelItem(*level);
        if (engine::Text* header = headerText.Get()) header->SetText("Select Level");
    }
    DisableTransitionButton();
}

void LevelSelectController::SpawnLevelItem(const LevelData& data) {
    engine::SceneObject* row =
        engine::Engine::Current().Instantiate(levelItemPrefab, levelItemArea.Get());
    if (!row) return;
    if (auto* item = row->GetComponent<LevelItemController>()) item->Initialize(data);
    // Recorded even when the prefab has no LevelItemController, so the next rebuild still removes
    // it.
    instantiatedItems.emplace_back(row);
}

// With three areas, index 0 turns off only previous and index 2 only next; with one area or none,
// both are off.
void LevelSelectController::DisableTransitionButton() {
    const int count = static_cast<int>(areas.size());
    // Greyed and with a faded arrow as well as switched off, so the player sees there is
    // nothing that way without telling green from grey.
    auto set = [this](const engine::Ref<engine::Button>& ref, bool on) {
        engine::Button* button = ref.Get();
        if (!button) return;
        button->SetEnabled(on);
        auto* image = button->GetComponent<engine::Image>();
        // Both faces must be set; with one missing, the image keeps the sprite it has.
        if (image && transitionSprite.Valid() && transitionDisabledSprite.Valid())
            image->sprite = on ? transitionSprite : transitionDisabledSprite;
        if (auto* label = button->GetObject().GetComponentInChildren<engine::Text>())
            label->color.a = on ? 1.0f : 0.45f;
    };
    set(nextBtn, currAreaIndex < count - 1);
    set(prevBtn, currAreaIndex > 0);
}

void LevelSelectController::SelectArea(bool isIncrement) {
    const int count = static_cast<int>(areas.size());
    // std::clamp needs a low bound no greater than the high one, so max keeps the top at 0 when
    // there are no areas. With three areas, next from index 2 stays at 2.
    currAreaIndex = std::clamp(currAreaIndex + (isIncrement ? 1 : -1), 0, std::max(0, count - 1));
    SpawnLevels();
}

}  // namespace game
