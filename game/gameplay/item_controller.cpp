/*
 * Runs one item button. Initialize binds it to a shared item record and draws the icon, count and
 * shade; UseItem spends one and starts the cooldown, which Update then drains frame by frame. The
 * item manager's update event also redraws the button, so a change made elsewhere shows here.
 * Until Initialize has supplied a record, a tap does nothing and no icon or count is drawn.
 */
#include "game/gameplay/item_controller.h"

#include <algorithm>
#include <string>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/item_effect.h"

namespace game {

void ItemController::Register(engine::Registry& r) {
    engine::RegisterComponent<ItemController>(r, "ItemController")
        .Field("itemImage", &ItemController::itemImage)
        .Field("quantityText", &ItemController::quantityText)
        .Field("itemEffect", &ItemController::itemEffect)
        .Field("cooldownFill", &ItemController::cooldownFill)
        .Method("UseItem", &ItemController::UseItem);
}

void ItemController::OnEnable() {
    if (ItemManager* items = itemManager.Get())
        Listen(items->OnItemUpdated, [this] { UpdateDisplay(); });
}

void ItemController::Initialize(ItemData* data) {
    itemData = data;
    UpdateDisplay();
    RefreshCooldown();
}

void ItemController::Update() {
    if (!CoolingDown()) return;
    cooldownLeft = std::max(0.0f, cooldownLeft - engine::GetTime().deltaTime);
    RefreshCooldown();
}

void ItemController::RefreshCooldown() {
    engine::Image* shade = cooldownFill.Get();
    if (!shade) return;
    shade->GetObject().SetActive(CoolingDown());
    const float full = itemData ? itemData->Cooldown() : 0.0f;
    // The fill is the share of the cooldown still to run: 3 seconds left of 12 gives 0.25. An item
    // without a cooldown gets 0, which also avoids a division by zero.
    shade->fillAmount = full > 0 ? cooldownLeft / full : 0.0f;
}

void ItemController::UseItem() {
    ItemEffect* effect = itemEffect.Get();
    // All the checks come before the effect, so a refused tap costs nothing.
    if (!effect || !itemData || itemData->Quantity() <= 0 || CoolingDown()) return;
    effect->Use();
    itemData->AddQuantity(-1);
    cooldownLeft = std::max(0.0f, itemData->Cooldown());
    RefreshCooldown();
    // Saved at once: a quit must not give the item back, nor leave the cloud copy behind.
    if (ItemManager* items = itemManager.Get()) items->SaveInventory();
    UpdateDisplay();
}

void ItemController::UpdateDisplay() {
    if (!itemData) return;
    if (engine::Image* image = itemImage.Get()) {
        if (const ItemManager* items = itemManager.Get())
            image->sprite = items->GetIcon(itemData->ItemIcon());
    }
    if (engine::Text* text = quantityText.Get())
        text->SetText(std::to_string(itemData->Quantity()));
}

}  // namespace game
