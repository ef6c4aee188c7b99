/*
 * Registers the record that pairs an item's id with its button prefab, and the table asset that
 * holds such records.
 */
#include "game/gameplay/item_object_data.h"

#include "engine/content/reflect.h"

namespace game {

void ItemObjectData::Register(engine::Registry& r) {
    engine::RegisterRecord<ItemObjectData>(r, "ItemObjectData")
        .Field("id", &BaseData::id)
        .Field("m_itemPrefab", &ItemObjectData::m_itemPrefab);
    engine::RegisterAsset<ItemObjectDatabase>(r, "ItemObjectDatabase")
        .Field("data", &ItemObjectDatabase::data);
}

}  // namespace game
