#include "game/economy/register_economy.h"

#include "engine/reflect.h"
#include "game/economy/currency_display.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"

namespace game {

void RegisterEconomyTypes(engine::Registry& r) {
    engine::RegisterEnum<CurrencyType>(
        r, "CurrencyType", {{"coins", CurrencyType::coins}, {"premium", CurrencyType::premium}});
    engine::RegisterEnum<ItemType>(r, "ItemType",
                                   {{"game", ItemType::game},
                                    {"consumable", ItemType::consumable},
                                    {"powerUp", ItemType::powerUp},
                                    {"asset", ItemType::asset}});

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
    engine::RegisterRecord<PlayerAssetData>(r, "PlayerAssetData")
        .Field("id", &BaseData::id)
        .Field("m_prefabReference", &PlayerAssetData::m_prefabReference)
        .Field("m_deathPrefab", &PlayerAssetData::m_deathPrefab)
        .Field("m_is2d", &PlayerAssetData::m_is2d);
    engine::RegisterAsset<PlayerAssetDatabase>(r, "PlayerAssetDatabase")
        .Field("data", &PlayerAssetDatabase::data);

    engine::RegisterComponent<CurrencyManager>(r, "CurrencyManager")
        .Field("startingCoins", &CurrencyManager::startingCoins)
        .Field("startingPremium", &CurrencyManager::startingPremium)
        .Field("currencyMultiplier", &CurrencyManager::currencyMultiplier)
        .Field("maxMultiplier", &CurrencyManager::maxMultiplier)
        .Field("premiumName", &CurrencyManager::premiumName)
        .Method("TrackLevelEarnings", &CurrencyManager::TrackLevelEarnings)
        .Method("AddMultiplier", &CurrencyManager::AddMultiplier)
        .Method("ResetMultiplier", &CurrencyManager::ResetMultiplier);
    engine::RegisterComponent<CurrencyDisplay>(r, "CurrencyDisplay")
        .Field("multiplierText", &CurrencyDisplay::multiplierText)
        .Field("currencyType", &CurrencyDisplay::currencyType)
        .Field("showLevelAccumulated", &CurrencyDisplay::showLevelAccumulated)
        .Field("showCurrMultiplier", &CurrencyDisplay::showCurrMultiplier);
    engine::RegisterComponent<ItemManager>(r, "ItemManager")
        .Field("itemDB", &ItemManager::itemDB)
        .Field("playerAssetDB", &ItemManager::playerAssetDB)
        .Field("iconDB", &ItemManager::iconDB)
        .Field("defaultPlayerAsset", &ItemManager::defaultPlayerAsset)
        .Field("startingItems", &ItemManager::startingItems);
}

}  // namespace game
