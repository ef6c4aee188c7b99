/*
 * Pulls what it shows from the currency manager: the event carries no values and only triggers
 * Refresh, which reads the icon, amount and multiplier anew. OnEnable has to find the manager
 * first, since Refresh does nothing without it.
 */
#include "game/economy/currency_display.h"

#include <fmt/format.h>

#include "engine/content/reflect.h"
#include "game/economy/currency_manager.h"

namespace game {

void CurrencyDisplay::OnEnable() {
    currencyManager = CurrencyManager::Instance();
    // Without a manager there is no subscription either, so the label keeps its old content until
    // it is enabled again.
    if (!currencyManager) return;
    Listen(currencyManager->UpdatedCurrency, [this] { Refresh(); });
    // The event reports later changes only; this draws the current values.
    Refresh();
}

void CurrencyDisplay::Refresh() {
    CurrencyManager* manager = currencyManager.Get();
    if (!manager) return;
    if (engine::Image* image = icon.Get()) image->sprite = manager->GetCurrencyIcon(currencyType);
    if (engine::Text* amount = currencyText.Get()) {
        amount->SetText(std::to_string(showLevelAccumulated ? manager->GetAccumulated(currencyType)
                                                            : manager->GetCurrency(currencyType)));
    }
    if (engine::Text* label = multiplierText.Get()) {
        const int multiplier = manager->CurrencyMultiplier();
        // A multiplier of 1 hides the label, as does showCurrMultiplier being off.
        label->GetObject().SetActive(multiplier > 1 && showCurrMultiplier);
        label->SetText(fmt::format("x{0}", multiplier));
    }
}

void CurrencyDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<CurrencyDisplay>(r, "CurrencyDisplay")
        .Field("icon", &CurrencyDisplay::icon)
        .Field("currencyText", &CurrencyDisplay::currencyText)
        .Field("multiplierText", &CurrencyDisplay::multiplierText)
        .Field("currencyType", &CurrencyDisplay::currencyType)
        .Field("showLevelAccumulated", &CurrencyDisplay::showLevelAccumulated)
        .Field("showCurrMultiplier", &CurrencyDisplay::showCurrMultiplier);
}

}  // namespace game
