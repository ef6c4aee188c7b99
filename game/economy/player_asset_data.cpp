/*
 * Registers the skin record and the table that holds its rows, so content can fill their fields by
 * name.
 */
#include "game/economy/player_asset_data.h"

#include "engine/content/reflect.h"

namespace game {

void PlayerAssetData::Register(engine::Registry& r) {
    // The id lives in the base class, hence the BaseData member pointer.
    engine::RegisterRecord<PlayerAssetData>(r, "PlayerAssetData")
        .Field("id", &BaseData::id)
        .Field("m_prefabReference", &PlayerAssetData::m_prefabReference)
        .Field("m_deathPrefab", &PlayerAssetData::m_deathPrefab)
        .Field("m_is2d", &PlayerAssetData::m_is2d);
    engine::RegisterAsset<PlayerAssetDatabase>(r, "PlayerAssetDatabase")
        .Field("data", &PlayerAssetDatabase::data);
}

}  // namespace game
