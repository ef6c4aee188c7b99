/*
 * Keeps two small displays in step with their managers: a label with the spin count and an image
 * with the equipped skin's icon. Each subscribes to its manager's event when enabled and then
 * refreshes once, because the event reports later changes and not the present value. A refresh
 * looks the manager up again and leaves the display untouched if something it needs is absent.
 */
#include "game/ui/spins_display.h"

#include <string>

#include "engine/reflect.h"
#include "game/core/player_save.h"
#include "game/economy/item_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

void SpinsDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<SpinsDisplay>(r, "SpinsDisplay")
        .Field("spinsText", &SpinsDisplay::spinsText);
}

void SpinsDisplay::OnEnable() {
    if (SpinWheelManager* wheel = SpinWheelManager::FindInstance()) {
        Listen(wheel->OnSpinsUpdated, [this] { Refresh(); });
    }
    Refresh();
}

void SpinsDisplay::Refresh() {
    SpinWheelManager* wheel = SpinWheelManager::FindInstance();
    engine::Text* label = spinsText.Get();
    if (!wheel || !label) return;
    label->SetText(std::to_string(wheel->PlayerSave().spins));
}

void EquippedSkinDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<EquippedSkinDisplay>(r, "EquippedSkinDisplay")
        .Field("skinImage", &EquippedSkinDisplay::skinImage);
}

void EquippedSkinDisplay::OnEnable() {
    if (ItemManager* items = ItemManager::FindInstance()) {
        Listen(items->OnItemUpdated, [this] { Refresh(); });
    }
    Refresh();
}

void EquippedSkinDisplay::Refresh() {
    ItemManager* items = ItemManager::FindInstance();
    engine::Image* image = skinImage.Get();
    if (!items || !image || !items->CurrPlayerAsset()) return;
    // The skin's catalogue icon is its picture; variants without a record keep the last one.
    for (const ItemData* item : items->ItemDB()) {
        // Matching is by ID against the equipped asset. The loop does not stop at a match, so with
        // duplicate IDs the last record's icon stays.
        if (item->ID() == items->CurrPlayerAsset()->ID())
            image->sprite = items->GetIcon(item->ItemIcon());
    }
}

}  // namespace game
