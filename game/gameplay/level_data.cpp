/*
 * Describes to the engine's registry the rating thresholds, the level record that embeds them, and
 * the table of levels.
 */
#include "game/gameplay/level_data.h"

#include "engine/content/reflect.h"

namespace game {

void LevelRating::Register(engine::Registry& r) {
    engine::RegisterRecord<LevelRating>(r, "LevelRating")
        .Field("m_scoreReqs", &LevelRating::m_scoreReqs);
}

void LevelData::Register(engine::Registry& r) {
    // The id is a member of the base record, so its pointer is taken from BaseData.
    engine::RegisterRecord<LevelData>(r, "LevelData")
        .Field("id", &BaseData::id)
        .Field("m_sceneName", &LevelData::m_sceneName)
        .Field("m_levelName", &LevelData::m_levelName)
        .Field("m_area", &LevelData::m_area)
        .Field("m_rating", &LevelData::m_rating)
        .Field("m_winBonus", &LevelData::m_winBonus);
    engine::RegisterAsset<LevelDatabase>(r, "LevelDatabase").Field("data", &LevelDatabase::data);
}

}  // namespace game
