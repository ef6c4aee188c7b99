/*
 * Refreshes the count and level of one saved entry; an id with no entry is ignored, not added.
 */
#include "game/economy/item_save_data.h"

#include <algorithm>

namespace game {

void SaveInventory::UpdateItemData(const ItemData& newData) {
    auto it = std::find_if(savedInventory.begin(), savedInventory.end(),
                           [&](const ItemSaveData& entry) { return entry.ID() == newData.ID(); });
    if (it != savedInventory.end()) it->UpdateData(newData);
}

}  // namespace game
