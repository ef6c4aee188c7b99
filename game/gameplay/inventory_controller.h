#pragma once
// The in-level inventory bar: one button per usable item, made once when the bar starts.
#include "engine/component.h"

namespace engine {
class Registry;
}

namespace game {

class InventoryController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> inventoryArea;

    static void Register(engine::Registry& r);

    void Start() override;
};

}  // namespace game
