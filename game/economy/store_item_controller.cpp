/*
 * Fills one store row from a catalogue item and routes its button: an asset the player owns is
 * equipped at once, anything else goes to the store as the selected item. Initialize sets the item
 * and draws the row, and after that the item manager's update event redraws it while the component
 * is enabled. The row holds a plain pointer to the item, so the item data must outlive it.
 */
#include "game/economy/store_item_controller.h"

#include "engine/content/reflect.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/economy/store_controller.h"

namespace game {

void StoreItemController::Register(engine::Registry& r) {
    engine::RegisterComponent<StoreItemController>(r, "StoreItemController")
        .Field("itemNameText", &StoreItemController::itemNameText)
        .Field("costText", &StoreItemController::costText)
        .Field("equipText", &StoreItemController::equipText)
        .Field("itemImage", &StoreItemController::itemImage)
        .Field("costTypeImage", &StoreItemController::costTypeImage)
        .Field("equipDisplay", &StoreItemController::equipDisplay)
        .Field("equippedDisplay", &StoreItemController::equippedDisplay)
        .Field("showCostTypeName", &StoreItemController::showCostTypeName)
        .Method("BuyItem", &StoreItemController::BuyItem);
}

void StoreItemController::OnEnable() {
    if (ItemManager* items = itemManager.Get())
        Listen(items->OnItemUpdated, [this] { SetDisplay(); });
}

void StoreItemController::Initialize(const ItemData& data, StoreController* storeToLoad) {
    itemData = &data;
    store = storeToLoad;
    SetDisplay();
}

void StoreItemController::SetDisplay() {
    ItemManager* items = itemManager.Get();
    CurrencyManager* currency = currencyManager.Get();
    // An inventory update can arrive before Initialize has set an item, so the row stays as it is
    // until the item and both managers are there.
    if (!itemData || !items || !currency) return;
    if (engine::Image* image = itemImage.Get())
        image->sprite = items->GetIcon(itemData->ItemIcon());
    if (engine::Text* name = itemNameText.Get()) name->SetText(itemData->Name());
    if (engine::Text* cost = costText.Get()) {
        cost->SetText(currency->MakeCostString(*itemData, showCostTypeName));
    }
    if (engine::Image* icon = costTypeImage.Get()) {
        icon->sprite = currency->GetCurrencyIcon(itemData->CostType());
    }
    // Other item types have no equip state, so their equip views are left untouched.
    if (itemData->Type() != ItemType::asset) return;
    const bool owned = items->OwnedItem(itemData->ID());
    const bool equipped = items->EquippedItem(itemData->ID());
    if (engine::SceneObject* equip = equipDisplay.Get()) equip->SetActive(owned);
    if (engine::Text* label = equipText.Get()) label->SetText(equipped ? "Equipped" : "Equip");
    if (engine::SceneObject* marker = equippedDisplay.Get()) marker->SetActive(equipped);
}

void StoreItemController::BuyItem() {
    ItemManager* items = itemManager.Get();
    if (!itemData || !items) return;
    // Ownership is asked at the tap, not remembered from the last redraw, so an asset already
    // bought is equipped and not offered for sale again.
    if (itemData->Type() == ItemType::asset && items->OwnedItem(itemData->ID())) {
        items->SetNewPlayerAsset(itemData->ID());
        return;
    }
    if (StoreController* owner = store.Get()) owner->SetSelectedItem(*itemData);
}

}  // namespace game
