/*
 * Describes the catalogue types to the reflection layer and builds item records in code. A server
 * row goes through ToItemData into the shorter constructor, where the cost type text is resolved
 * by the currency manager. That manager should therefore exist before items are built from text.
 */
#include "game/economy/item_data.h"

#include "engine/content/reflect.h"
#include "game/economy/currency_manager.h"

namespace game {

void ItemData::Register(engine::Registry& r) {
    engine::RegisterEnum<ItemType>(r, "ItemType",
                                   {{"game", ItemType::game},
                                    {"consumable", ItemType::consumable},
                                    {"powerUp", ItemType::powerUp},
                                    {"asset", ItemType::asset}});
    // The id lives in the base record, hence the pointer to a BaseData member. The quoted names
    // are separate from the C++ members, so renaming a member does not rename its field.
    engine::RegisterRecord<ItemData>(r, "ItemData")
        .Field("id", &BaseData::id)
        .Field("m_name", &ItemData::m_name)
        .Field("m_desc", &ItemData::m_desc)
        .Field("m_type", &ItemData::m_type)
        .Field("m_quantity", &ItemData::m_quantity)
        .Field("m_itemLevel", &ItemData::m_itemLevel)
        .Field("m_itemMaxLevel", &ItemData::m_itemMaxLevel)
        .Field("m_cost", &ItemData::m_cost)
        .Field("m_costType", &ItemData::m_costType)
        .Field("m_iconId", &ItemData::m_iconId)
        .Field("m_isUpgradeable", &ItemData::m_isUpgradeable)
        .Field("m_cooldown", &ItemData::m_cooldown);
    engine::RegisterAsset<ItemDatabase>(r, "ItemDatabase").Field("data", &ItemDatabase::data);
    engine::RegisterRecord<StartingItemsData>(r, "StartingItemsData")
        .Field("id", &StartingItemsData::id)
        .Field("quantity", &StartingItemsData::quantity);
}

namespace {

// Without a currency manager each text gives coins, "premium" included, and no error is logged.
CurrencyType ParseCostType(std::string_view costType) {
    CurrencyManager* currency = CurrencyManager::Instance();
    return currency ? currency->StringToCurrency(costType) : CurrencyType::coins;
}

}  // namespace

// Fields without a parameter keep their defaults: no description, levels and cooldown 0, not
// upgradeable.
ItemData::ItemData(std::string _id, std::string _name, ItemType _type, int _quantity, int _cost,
                   std::string_view _costType, std::string _itemIcon)
    : m_name(std::move(_name)),
      m_type(_type),
      m_quantity(_quantity),
      m_cost(_cost),
      m_costType(ParseCostType(_costType)),
      m_iconId(std::move(_itemIcon)) {
    // An inherited member cannot appear in this constructor's initializer list, so it is assigned
    // in the body.
    id = std::move(_id);
}

// Every field comes from the caller, so an item with levels or a cooldown needs this form.
ItemData::ItemData(std::string _id, std::string _name, std::string _desc, ItemType _type,
                   int _quantity, int _itemLevel, int _itemMaxLevel, int _cost,
                   std::string_view _costType, std::string _itemIcon, bool _isUpgradeable,
                   float _cooldown)
    : m_name(std::move(_name)),
      m_desc(std::move(_desc)),
      m_type(_type),
      m_quantity(_quantity),
      m_itemLevel(_itemLevel),
      m_itemMaxLevel(_itemMaxLevel),
      m_cost(_cost),
      m_costType(ParseCostType(_costType)),
      m_iconId(std::move(_itemIcon)),
      m_isUpgradeable(_isUpgradeable),
      m_cooldown(_cooldown) {
    id = std::move(_id);
}

ItemData ItemServerData::ToItemData() const {
    // The game type also keeps the record out of HasBuyableItem.
    return ItemData(id, name, ItemType::game, quantity, cost, costType, "");
}

}  // namespace game
