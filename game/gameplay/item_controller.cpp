#include "game/gameplay/item_controller.h"

#include <string>

#include "engine/reflect.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/item_effect.h"

namespace game {

void ItemController::Register(engine::Registry& r) {
    engine::RegisterComponent<ItemController>(r, "ItemController")
        .Field("itemImage", &ItemController::itemImage)
        .Field("quantityText", &ItemController::quantityText)
        .Field("itemEffect", &ItemController::itemEffect)
        .Method("UseItem", &ItemController::UseItem);
}

void ItemController::OnEnable() {
    if (ItemManager* items = ItemManager::Instance())
        itemsToken_ = items->OnItemUpdated.Subscribe([this] { UpdateDisplay(); }, LifeToken());
}

void ItemController::OnDisable() {
    if (ItemManager::IsShuttingDown()) return;
    if (ItemManager* items = ItemManager::Instance()) items->OnItemUpdated.Unsubscribe(itemsToken_);
}

void ItemController::Initialize(ItemData* data) {
    itemData = data;
    UpdateDisplay();
}

void ItemController::UseItem() {
    ItemEffect* effect = itemEffect.Get();
    if (!effect || !itemData || itemData->Quantity() <= 0) return;
    effect->Use();
    itemData->AddQuantity(-1);
    // Saved at once: a quit must not give the item back, nor leave the cloud copy behind.
    if (ItemManager* items = ItemManager::Instance()) items->SaveInventory();
    UpdateDisplay();
}

void ItemController::UpdateDisplay() {
    if (!itemData) return;
    if (engine::Image* image = itemImage.Get()) {
        if (const ItemManager* items = ItemManager::Instance())
            image->sprite = items->GetIcon(itemData->ItemIcon());
    }
    if (engine::Text* text = quantityText.Get())
        text->SetText(std::to_string(itemData->Quantity()));
}

}  // namespace game
