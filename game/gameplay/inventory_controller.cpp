/*
 * Fills the inventory area once, at start, by matching owned items with button prefabs through
 * their IDs and handing the item to the new button's controller. Items gained later are not added
 * by this code.
 */
#include "game/gameplay/inventory_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/item_controller.h"
#include "game/gameplay/item_object_data.h"

namespace game {

void InventoryController::Register(engine::Registry& r) {
    engine::RegisterComponent<InventoryController>(r, "InventoryController")
        .Field("inventoryArea", &InventoryController::inventoryArea);
}

void InventoryController::Start() {
    ItemManager* items = ItemManager::Instance();
    if (!items) return;
    // Without an assigned area the buttons become children of this component's own object.
    engine::SceneObject* area = inventoryArea.Get() ? inventoryArea.Get() : &GetObject();
    const ItemObjectDatabase* buttons = items->ItemObjDB();
    for (ItemData* item : items->CurrInventory()) {
        // Other item types are passed over before the lookup, so they need no entry in the button
        // database.
        if (item->Type() != ItemType::consumable && item->Type() != ItemType::powerUp) continue;
        const ItemObjectData* entry = buttons ? buttons->GetFile(item->ID()) : nullptr;
        if (!entry) {
            engine::Log::Error("{0} not found in ItemObj DB!", item->ID());
            return;
        }
        engine::SceneObject* button =
            engine::Engine::Current().Instantiate(entry->ItemPrefab(), area);
        if (!button) continue;
        // A prefab without an ItemController still shows its button, but the button is not tied to
        // the item.
        if (auto* controller = button->GetComponent<ItemController>()) controller->Initialize(item);
    }
}

}  // namespace game
