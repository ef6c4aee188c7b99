#pragma once
// One button of the in-level inventory bar: the item's icon and count; a tap uses one.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class ItemData;
class ItemEffect;
class ItemManager;

class ItemController : public engine::Component {
public:
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Text> quantityText;
    engine::Ref<ItemEffect> itemEffect;
    /// A shade over the button that drains while the item cools down after a use.
    engine::Ref<engine::Image> cooldownFill;
    float cooldownLeft = 0;
    ItemData* itemData = nullptr;  ///< the shared inventory record, owned by the item manager

    static void Register(engine::Registry& r);

    void Initialize(ItemData* data);
    /// Runs the effect and spends one, saving the inventory at once. Refused while the item
    /// cools down from the last use (its catalogue cooldown, in seconds).
    void UseItem();
    bool CoolingDown() const { return cooldownLeft > 0; }
    void UpdateDisplay();

    void OnEnable() override;
    void Update() override;

private:
    void RefreshCooldown();

    ManagerRef<ItemManager> itemManager;
};

}  // namespace game
