#pragma once
// One icon of a resource display: filled or empty.
#include "engine/component.h"
#include "engine/prefab.h"
#include "engine/ui.h"

namespace engine {
class Registry;
}

namespace game {

class ResourceIconController : public engine::Component {
public:
    engine::Ref<engine::Image> icon;
    engine::SpriteRef emptyIcon;
    engine::SpriteRef filledIcon;
    bool isEmpty = false;

    static void Register(engine::Registry& r);

    void Initialize(bool empty);
};

}  // namespace game
