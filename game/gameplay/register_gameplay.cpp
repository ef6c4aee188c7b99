#include "game/gameplay/register_gameplay.h"

#include "engine/reflect.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/spawner.h"

namespace game {

void RegisterGameplayTypes(engine::Registry& r) {
    engine::RegisterRecord<LevelRating>(r, "LevelRating")
        .Field("m_scoreReqs", &LevelRating::m_scoreReqs);
    engine::RegisterRecord<LevelData>(r, "LevelData")
        .Field("id", &BaseData::id)
        .Field("m_sceneName", &LevelData::m_sceneName)
        .Field("m_levelName", &LevelData::m_levelName)
        .Field("m_area", &LevelData::m_area)
        .Field("m_rating", &LevelData::m_rating);
    engine::RegisterAsset<LevelDatabase>(r, "LevelDatabase").Field("data", &LevelDatabase::data);
    engine::RegisterComponent<LevelManager>(r, "LevelManager")
        .Field("levelList", &LevelManager::levelList)
        .Field("ratingReq", &LevelManager::ratingReq)
        .Field("isEndless", &LevelManager::isEndless)
        .Field("useAreaSystem", &LevelManager::useAreaSystem)
        .Field("targetEndlessScene", &LevelManager::targetEndlessScene)
        .Method("ToggleEndless", &LevelManager::ToggleEndless);
    engine::RegisterComponent<Spawner>(r, "Spawner");
}

}  // namespace game
