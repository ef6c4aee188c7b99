#pragma once
// One icon of a resource display: filled or empty.
#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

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
