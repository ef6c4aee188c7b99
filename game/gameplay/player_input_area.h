#pragma once
// The play area as a pointer surface: dragging anywhere outside the on-screen controls steers
// the player (the controller's own polling only starts and ends a press).
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class PlayerController;

class PlayerInputArea : public engine::Component {
public:
    engine::Ref<PlayerController> controller;

    static void Register(engine::Registry& r);

    void Update() override;

private:
    bool pressOnUi_ = false;
};

}  // namespace game
