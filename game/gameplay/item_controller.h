#pragma once
// One button of the in-level inventory bar: the item's icon and count; a tap uses one.
#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui.h"

namespace engine {
class Registry;
}

namespace game {

class ItemData;
class ItemEffect;

class ItemController : public engine::Component {
public:
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Text> quantityText;
    engine::Ref<ItemEffect> itemEffect;
    ItemData* itemData = nullptr;  ///< the shared inventory record, owned by the item manager

    static void Register(engine::Registry& r);

    void Initialize(ItemData* data);
    /// Runs the effect and spends one, saving the inventory at once.
    void UseItem();
    void UpdateDisplay();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventToken itemsToken_ = 0;
};

}  // namespace game
