#pragma once
// Catalogue records: everything the player can own or buy, and the rows that set a new
// player's inventory and the piggy bank's server price.
#include <string>

#include "engine/fwd.h"
#include "game/economy/currency_type.h"
#include "game/foundations/base_data.h"

namespace game {

enum class ItemType : int32_t {
    game = 0,        ///< only carries a price; never shown in the store
    consumable = 1,  ///< used in levels
    powerUp = 2,     ///< used in levels
    asset = 3,       ///< a player skin; its id is a player asset's id
};

class ItemData : public BaseData {
public:
    ItemData() = default;
    /// The cost type arrives as text ("coins", "premium" or the premium display name).
    ItemData(std::string _id, std::string _name, ItemType _type, int _quantity, int _cost,
             std::string_view _costType, std::string _itemIcon);
    ItemData(std::string _id, std::string _name, std::string _desc, ItemType _type, int _quantity,
             int _itemLevel, int _itemMaxLevel, int _cost, std::string_view _costType,
             std::string _itemIcon, bool _isUpgradeable, float _cooldown);

    const std::string& Name() const { return m_name; }
    const std::string& Desc() const { return m_desc; }
    ItemType Type() const { return m_type; }
    /// In the catalogue, the quantity granted; once owned, the count owned.
    int Quantity() const { return m_quantity; }
    int ItemLevel() const { return m_itemLevel; }
    int ItemMaxLevel() const { return m_itemMaxLevel; }
    int Cost() const { return m_cost; }
    CurrencyType CostType() const { return m_costType; }
    const std::string& ItemIcon() const { return m_iconId; }
    bool IsUpgradeable() const { return m_isUpgradeable; }
    float Cooldown() const { return m_cooldown; }

    void AddQuantity(int val) { m_quantity += val; }
    void SetQuantity(int newVal) { m_quantity = newVal; }
    void SetLevel(int newVal) { m_itemLevel = newVal; }

    /// The item type, the item record, its table and the starting-item rows.
    static void Register(engine::Registry& r);

private:
    std::string m_name;
    std::string m_desc;
    ItemType m_type = ItemType::game;
    int m_quantity = 0;
    int m_itemLevel = 0;
    int m_itemMaxLevel = 0;
    int m_cost = 0;
    CurrencyType m_costType = CurrencyType::coins;
    std::string m_iconId;
    bool m_isUpgradeable = false;
    float m_cooldown = 0;
};

class ItemDatabase : public BaseDatabase<ItemData> {};

/// One row of a new player's inventory.
struct StartingItemsData {
    std::string id;
    int quantity = 0;
};

/// A priced item row of a server table (the piggy bank's "dynamicCost" row).
struct ItemServerData {
    std::string id;
    std::string name;
    int cost = 0;
    std::string costType;
    int quantity = 0;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
        v("name", r.name);
        v("cost", r.cost);
        v("costType", r.costType);
        v("quantity", r.quantity);
    }
    /// The catalogue record this row stands for: a game item without an icon.
    ItemData ToItemData() const;
};

}  // namespace game
