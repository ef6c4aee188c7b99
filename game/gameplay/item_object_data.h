#pragma once
// The button template of each usable item, by the item's id.
#include "engine/content/prefab.h"
#include "engine/fwd.h"
#include "game/foundations/base_data.h"

namespace game {

class ItemObjectData : public BaseData {
public:
    static void Register(engine::Registry& r);

    const engine::Prefab& ItemPrefab() const { return m_itemPrefab; }

private:
    engine::Prefab m_itemPrefab;
};

class ItemObjectDatabase : public BaseDatabase<ItemObjectData> {};

}  // namespace game
