#pragma once
// The currency bar's spins pill: the spin count, refreshed on OnSpinsUpdated while enabled.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace engine {
class Registry;
}

namespace game {

class SpinsDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> spinsText;

    void OnEnable() override;
    void Refresh();

    static void Register(engine::Registry& r);
};

/// The equipped skin's picture, following the item manager as the player equips another.
class EquippedSkinDisplay : public engine::Component {
public:
    engine::Ref<engine::Image> skinImage;

    void OnEnable() override;
    void Refresh();

    static void Register(engine::Registry& r);
};

}  // namespace game
