/*
 * Keeps the live balances in a map filled from the loaded player record or from the starting
 * amounts, and a second map as a snapshot for working out a level's earnings. A change runs from
 * the current balance through the multiplier and the limits into the map, then the record and its
 * save, and last the event, so listeners read the new balance. Multiplier changes raise the same
 * event but are not saved here. Cost texts, icons and currency names are derived on request.
 */
#include "game/economy/currency_manager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/content/reflect.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/economy/item_data.h"

namespace game {

void CurrencyManager::Register(engine::Registry& r) {
    SaveManager::AddRecordOwner<CurrencyManager>(10);
    engine::RegisterEnum<CurrencyType>(
        r, "CurrencyType", {{"coins", CurrencyType::coins}, {"premium", CurrencyType::premium}});
    engine::RegisterComponent<CurrencyManager>(r, "CurrencyManager")
        .Field("startingCoins", &CurrencyManager::startingCoins)
        .Field("startingPremium", &CurrencyManager::startingPremium)
        .Field("currencyMultiplier", &CurrencyManager::currencyMultiplier)
        .Field("maxMultiplier", &CurrencyManager::maxMultiplier)
        .Field("premiumName", &CurrencyManager::premiumName)
        .Method("TrackLevelEarnings", &CurrencyManager::TrackLevelEarnings)
        .Method("AddMultiplier", &CurrencyManager::AddMultiplier)
        .Method("ResetMultiplier", &CurrencyManager::ResetMultiplier);
}

void CurrencyManager::Start() {
    BaseManager::Start();
    saveManager.Get();
    // With a saved player file the balances come from LoadSavedData, and writing the starting
    // amounts here could replace them.
    if (!SaveManager::HasFile(SaveManager::kPlayerData)) {
        playerCurrencies[CurrencyType::coins] = startingCoins;
        playerCurrencies[CurrencyType::premium] = startingPremium;
    }
}

// A query can insert the missing entry, which is why this method is not const.
int CurrencyManager::GetCurrency(CurrencyType type) {
    auto it = playerCurrencies.find(type);
    if (it == playerCurrencies.end()) {
        const int starting = type == CurrencyType::coins ? startingCoins : startingPremium;
        it = playerCurrencies.emplace(type, starting).first;
    }
    return it->second;
}

bool CurrencyManager::HasEnoughCurrency(CurrencyType type, int change) {
    // Here `change` is a positive price, unlike the negative spend UpdateCurrency takes. A balance
    // of 50 covers a price of 50. The subtraction is done in 64 bits so that extreme values cannot
    // overflow.
    return int64_t{GetCurrency(type)} - change >= 0;
}

void CurrencyManager::UpdateCurrency(CurrencyType type, int addAmount) {
    const int64_t balance = GetCurrency(type);
    // Only gains are multiplied: at a multiplier of 3 and a balance of 100, adding 10 gives 130,
    // while spending 10 gives 90. The 64-bit product leaves room for the clamp to work on the true
    // sum.
    const int64_t amount =
        addAmount > 0 ? int64_t{addAmount} * currencyMultiplier : int64_t{addAmount};
    // Never below 0; and a balance that would pass the int range stays at its top.
    const int newBalance = static_cast<int>(std::clamp<int64_t>(balance + amount, 0, INT_MAX));
    playerCurrencies[type] = newBalance;
    // Without a save manager the balance still changes in memory and listeners are still told.
    if (SaveManager* save = saveManager.Get()) {
        if (type == CurrencyType::premium) {
            save->PlayerSave().premium = newBalance;
        } else {
            save->PlayerSave().coins = newBalance;
        }
        save->SavePlayerData(true);
    }
    UpdatedCurrency.Raise();
}

void CurrencyManager::ResetCurrency() {
    playerCurrencies.clear();
    playerCurrencies[CurrencyType::coins] = startingCoins;
    playerCurrencies[CurrencyType::premium] = startingPremium;
}

// The map and the record take the same starting amounts, so the two agree from the first moment.
void CurrencyManager::NewPlayerData(game::PlayerSave& newPlayer) {
    ResetCurrency();
    newPlayer.coins = startingCoins;
    newPlayer.premium = startingPremium;
}

void CurrencyManager::LoadSavedData(const game::PlayerSave& playerData) {
    // Both balances are replaced as stored, with no multiplier or limits applied, and nothing is
    // written back.
    playerCurrencies.clear();
    playerCurrencies[CurrencyType::coins] = playerData.coins;
    playerCurrencies[CurrencyType::premium] = playerData.premium;
    UpdatedCurrency.Raise();
}

void CurrencyManager::AddMultiplier(int delta) {
    // The floor is applied last, so the result is at least 1 whatever maxMultiplier holds. With a
    // maximum of 4, adding 2 to 3 gives 4, and adding -5 to 2 gives 1.
    currencyMultiplier = std::max(1, std::min(currencyMultiplier + delta, maxMultiplier));
    UpdatedCurrency.Raise();
}

void CurrencyManager::ResetMultiplier() {
    currencyMultiplier = 1;
    UpdatedCurrency.Raise();
}

void CurrencyManager::TrackLevelEarnings() {
    initialCurrency.clear();
    // Reading through GetCurrency also creates a missing balance, so GetAccumulated finds both
    // sides afterwards.
    initialCurrency[CurrencyType::coins] = GetCurrency(CurrencyType::coins);
    initialCurrency[CurrencyType::premium] = GetCurrency(CurrencyType::premium);
}

int CurrencyManager::GetAccumulated(CurrencyType type) const {
    const auto now = playerCurrencies.find(type);
    const auto then = initialCurrency.find(type);
    if (now == playerCurrencies.end() || then == initialCurrency.end()) return 0;
    // Spending counts too: a baseline of 100 and a balance of 80 give -20.
    return now->second - then->second;
}

std::string CurrencyManager::MakeCostString(const ItemData& data, bool showCostName) const {
    return MakeCostString(data.CostType(), data.Cost(), showCostName);
}

std::string CurrencyManager::MakeCostString(CurrencyType type, int val, bool showCostName) const {
    std::string text = std::to_string(val);
    if (showCostName) {
        text += ' ';
        // The name is turned into a string because both branches of the conditional need one type.
        text += type == CurrencyType::coins ? std::string(CurrencyName(type)) : premiumName;
    }
    return text;
}

engine::SpriteRef CurrencyManager::GetCurrencyIcon(CurrencyType type) const {
    return GetIcon(type == CurrencyType::coins ? "coinIcon" : "gemIcon");
}

engine::SpriteRef CurrencyManager::GetIcon(const std::string& iconName) const {
    // Without a game manager the answer is an empty sprite reference.
    return gameManager.Or(engine::SpriteRef{},
                          [&](const GameManager& gm) { return gm.GetIcon(iconName); });
}

engine::SpriteRef CurrencyManager::GetTVLIcon(bool hideTVL) const {
    return GetIcon(hideTVL ? "giftIcon" : "tavloIcon");
}

CurrencyType CurrencyManager::StringToCurrency(std::string_view s) const {
    // The match is exact, including case. The fixed names are tested first, so a display name that
    // equals one of them cannot redirect it.
    if (s == CurrencyName(CurrencyType::coins)) return CurrencyType::coins;
    if (s == CurrencyName(CurrencyType::premium)) return CurrencyType::premium;
    if (s == premiumName) return CurrencyType::premium;
    engine::Log::Error("Failed to parse string {0} to currency type", s);
    return CurrencyType::coins;
}

}  // namespace game
