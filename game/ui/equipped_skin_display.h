#pragma once
// The equipped skin's picture on the menu, following the item manager.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

/// The equipped skin's picture, following the item manager as the player equips another.
class EquippedSkinDisplay : public engine::Component {
public:
    engine::Ref<engine::Image> skinImage;

    void OnEnable() override;
    void Refresh();

    static void Register(engine::Registry& r);
};

}  // namespace game
