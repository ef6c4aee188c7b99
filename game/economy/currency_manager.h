#pragma once
// The single owner of the coin and premium balances. Every change goes through
// UpdateCurrency, which scales gains by the multiplier, keeps a balance from going below 0,
// mirrors it into the player record, saves that record and raises UpdatedCurrency.
#include <map>
#include <string>
#include <string_view>

#include "engine/content/prefab.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "game/economy/currency_type.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class ItemData;
class SaveManager;

class CurrencyManager : public BaseManager<CurrencyManager> {
public:
    /// Raised after the balances or the multiplier change.
    engine::Event<CurrencyManager> UpdatedCurrency;

    const std::string& PremiumName() const { return premiumName; }
    int CurrencyMultiplier() const { return currencyMultiplier; }
    bool ReachedMaxMult() const { return currencyMultiplier >= maxMultiplier; }

    /// The balance; a missing one starts from the starting amount.
    int GetCurrency(CurrencyType type);
    bool HasEnoughCurrency(CurrencyType type, int change);
    /// The one way to change a balance: gains are positive, spends negative.
    void UpdateCurrency(CurrencyType type, int addAmount);
    /// Back to the starting amounts, without a notification (a new player).
    void ResetCurrency();
    void LoadSavedData(const game::PlayerSave& playerData) override;
    /// A new player: the starting balances, here and in the new record.
    void NewPlayerData(game::PlayerSave& newPlayer) override;

    void AddMultiplier(int delta);
    void ResetMultiplier();
    /// Remembers the balances as the baseline of a level's earnings.
    void TrackLevelEarnings();
    /// Earned since TrackLevelEarnings; 0 while there is no baseline yet.
    int GetAccumulated(CurrencyType type) const;

    /// "120", or "120 coins" / "5 Gems" with the currency's name.
    std::string MakeCostString(const ItemData& data, bool showCostName) const;
    std::string MakeCostString(CurrencyType type, int val, bool showCostName) const;
    engine::SpriteRef GetCurrencyIcon(CurrencyType type) const;
    engine::SpriteRef GetIcon(const std::string& iconName) const;
    engine::SpriteRef GetTVLIcon(bool hideTVL) const;
    /// "coins", "premium" or the premium display name; anything else logs and gives coins.
    CurrencyType StringToCurrency(std::string_view s) const;

    void Start() override;

    static void Register(engine::Registry& r);

private:
    int startingCoins = 0;
    int startingPremium = 0;
    int currencyMultiplier = 1;
    int maxMultiplier = 4;
    std::string premiumName = "Gems";
    std::map<CurrencyType, int> playerCurrencies;
    std::map<CurrencyType, int> initialCurrency;
    ManagerRef<SaveManager> saveManager;
    mutable ManagerRef<GameManager> gameManager;  // the owner of the icon table
};

}  // namespace game
