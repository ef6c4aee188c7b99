#pragma once
// The in-level inventory bar: one button per usable item, made once when the bar starts.
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class InventoryController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> inventoryArea;

    static void Register(engine::Registry& r);

    void Start() override;
};

}  // namespace game
