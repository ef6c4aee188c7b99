/*
 * Sells the spin pack for in-game currency. Start looks up the catalogue row and the currency
 * manager once and fills in the offer's labels; BuySpins depends on both and does nothing when
 * either is absent. A purchase reads the price, charges it, adds the spins and reports through the
 * same dialog that also shows a refusal.
 */
#include "game/spinwheel/buy_spin_controller.h"

#include "engine/content/reflect.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/audio_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

void BuySpinController::Register(engine::Registry& r) {
    engine::RegisterComponent<BuySpinController>(r, "BuySpinController")
        .Field("costIcon", &BuySpinController::costIcon)
        .Field("costDisplay", &BuySpinController::costDisplay)
        .Field("costValText", &BuySpinController::costValText)
        .Field("boughtDisplay", &BuySpinController::boughtDisplay)
        .Field("boughtText", &BuySpinController::boughtText)
        .Field("boughHeaderText", &BuySpinController::boughHeaderText)
        .Method("BuySpins", &BuySpinController::BuySpins)
        .Method("HideDisplay", &BuySpinController::HideDisplay);
}

void BuySpinController::Start() {
    currencyManager = CurrencyManager::Instance();
    if (ItemManager* items = ItemManager::Instance()) spinItem = items->GetItem("spins");
    // Without the catalogue row the labels keep the texts they already have, and BuySpins returns
    // early as well.
    if (!spinItem) return;
    const int pack = spinItem->Quantity();
    if (engine::Text* t = costDisplay.Get())
        t->text = "Buy " + std::to_string(pack) + (pack == 1 ? " spin" : " spins");
    if (engine::Image* icon = costIcon.Get(); icon && currencyManager)
        icon->sprite = currencyManager->GetCurrencyIcon(spinItem->CostType());
    if (engine::Text* t = costValText.Get()) t->text = std::to_string(spinItem->Cost());
}

void BuySpinController::BuySpins() {
    CurrencyManager* currency = currencyManager.Get();
    if (!currency || !spinItem) return;
    const CurrencyType type = spinItem->CostType();
    const int cost = spinItem->Cost();
    AudioManager* audio = AudioManager::Instance();
    // A balance equal to the price is enough: 50 - 50 is 0 and passes, 49 - 50 is -1 and is
    // refused before anything is charged.
    if (currency->GetCurrency(type) - cost < 0) {
        SetDisplay("Failed", "Not enough " + std::string(CurrencyName(type)));
        if (audio) audio->PlayAudio("test");
        return;
    }
    // The charge uses the cost read above, the same value that was checked and is logged below, so
    // the three cannot differ.
    currency->UpdateCurrency(type, -cost);
    const int pack = spinItem->Quantity();
    if (SpinWheelManager* spins = SpinWheelManager::Instance()) spins->AddSpin(pack, false, true);
    SetDisplay("Bought Spins", "Bought " + std::to_string(pack) + " spins");
    if (audio) audio->PlayAudio("buy");
    if (CloudManager* cloud = CloudManager::Instance())
        cloud->LogEvent("spinPurchase", "cost", std::to_string(cost));
}

void BuySpinController::SetDisplay(const std::string& header, const std::string& content) {
    if (engine::Text* t = boughHeaderText.Get()) t->text = header;
    if (engine::Text* t = boughtText.Get()) t->text = content;
    // Shown last, so the dialog never opens with the texts of an earlier purchase.
    if (engine::SceneObject* o = boughtDisplay.Get()) o->SetActive(true);
}

void BuySpinController::HideDisplay() {
    if (engine::SceneObject* o = boughtDisplay.Get()) o->SetActive(false);
}

}  // namespace game
