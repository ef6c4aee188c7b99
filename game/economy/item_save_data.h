#pragma once
// The inventory as it is saved: the local "playerInventory" file and the cloud copy hold the
// same JSON, {"savedInventory":[{"id":..,"quantity":..,"level":..}],"savedEquipped":".."}.
#include <string>
#include <vector>

#include "game/economy/item_data.h"

namespace game {

class ItemSaveData {
public:
    ItemSaveData() = default;
    explicit ItemSaveData(const ItemData& data)
        : id(data.ID()), quantity(data.Quantity()), level(data.ItemLevel()) {}

    /// Takes the count and level of the owned record again.
    void UpdateData(const ItemData& data) {
        quantity = data.Quantity();
        level = data.ItemLevel();
    }
    const std::string& ID() const { return id; }
    int Quanitity() const { return quantity; }
    int Level() const { return level; }

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
        v("quantity", r.quantity);
        v("level", r.level);
    }
    bool operator==(const ItemSaveData&) const = default;

private:
    std::string id;
    int quantity = 0;
    int level = 0;
};

struct SaveInventory {
    std::vector<ItemSaveData> savedInventory;
    std::string savedEquipped;

    /// Updates the entry with `newData`'s id, if there is one.
    void UpdateItemData(const ItemData& newData);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("savedInventory", r.savedInventory);
        v("savedEquipped", r.savedEquipped);
    }
    bool operator==(const SaveInventory&) const = default;
};

}  // namespace game
