#include "game/economy/currency_display.h"

#include <fmt/format.h>

#include "engine/reflect.h"
#include "game/economy/currency_manager.h"

namespace game {

void CurrencyDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<CurrencyDisplay>(r, "CurrencyDisplay")
        .Field("multiplierText", &CurrencyDisplay::multiplierText)
        .Field("currencyType", &CurrencyDisplay::currencyType)
        .Field("showLevelAccumulated", &CurrencyDisplay::showLevelAccumulated)
        .Field("showCurrMultiplier", &CurrencyDisplay::showCurrMultiplier);
}

void CurrencyDisplay::OnEnable() {
    currencyManager = CurrencyManager::Instance();
    if (!currencyManager) return;
    Listen(currencyManager->UpdatedCurrency, [this] { Refresh(); });
    Refresh();
}

void CurrencyDisplay::Refresh() {
    CurrencyManager* manager = currencyManager.Get();
    if (!manager) return;
    shown_.icon = manager->GetCurrencyIcon(currencyType);
    const int amount = showLevelAccumulated ? manager->GetAccumulated(currencyType)
                                            : manager->GetCurrency(currencyType);
    shown_.currencyText = std::to_string(amount);
    shown_.multiplierShown = manager->CurrencyMultiplier() > 1 && showCurrMultiplier;
    shown_.multiplierText = fmt::format("x{0}", manager->CurrencyMultiplier());
    if (engine::SceneObject* label = multiplierText.Get()) label->SetActive(shown_.multiplierShown);
}

}  // namespace game
