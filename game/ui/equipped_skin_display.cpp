/*
 * Copies the equipped skin's catalogue icon into an Image on every enable and again on each
 * OnItemUpdated.
 */
#include "game/ui/equipped_skin_display.h"

#include "engine/content/reflect.h"
#include "game/economy/item_manager.h"

namespace game {

void EquippedSkinDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<EquippedSkinDisplay>(r, "EquippedSkinDisplay")
        .Field("skinImage", &EquippedSkinDisplay::skinImage);
}

void EquippedSkinDisplay::OnEnable() {
    if (ItemManager* items = ItemManager::FindInstance()) {
        Listen(items->OnItemUpdated, [this] { Refresh(); });
    }
    // The event tells only of later changes, so the present skin is drawn here at once.
    Refresh();
}

void EquippedSkinDisplay::Refresh() {
    ItemManager* items = ItemManager::FindInstance();
    engine::Image* image = skinImage.Get();
    // CurrPlayerAsset may be null; the picture then stays as it is, and the loop below may
    // dereference it freely.
    if (!items || !image || !items->CurrPlayerAsset()) return;
    // The skin's catalogue icon is its picture; variants without a record keep the last one.
    for (const ItemData* item : items->ItemDB()) {
        if (item->ID() == items->CurrPlayerAsset()->ID())
            image->sprite = items->GetIcon(item->ItemIcon());
    }
}

}  // namespace game
