#include "game/economy/item_data.h"

#include "game/economy/currency_manager.h"

namespace game {
namespace {

CurrencyType ParseCostType(std::string_view costType) {
    CurrencyManager* currency = CurrencyManager::Instance();
    return currency ? currency->StringToCurrency(costType) : CurrencyType::coins;
}

}  // namespace

ItemData::ItemData(std::string _id, std::string _name, ItemType _type, int _quantity, int _cost,
                   std::string_view _costType, std::string _itemIcon)
    : m_name(std::move(_name)),
      m_type(_type),
      m_quantity(_quantity),
      m_cost(_cost),
      m_costType(ParseCostType(_costType)),
      m_iconId(std::move(_itemIcon)) {
    id = std::move(_id);
}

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
    return ItemData(id, name, ItemType::game, quantity, cost, costType, "");
}

}  // namespace game
