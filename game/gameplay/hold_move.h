#pragma once
// Hold to steer: the character accelerates sideways towards the pointer while it is held and
// moving, and brakes to a stop on release or once the target is reached.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/physics/physics.h"
#include "game/gameplay/input_command.h"

namespace game {

class HoldMove : public engine::Component, public IInputCommand {
public:
    engine::Ref<engine::Rigidbody> body;
    float accelerationRate = 0;
    float deccelerationRate = 0;
    float maxSpeedX = 0;
    float stopSensitivity = 1.0f;
    glm::vec3 direction{0.0f};
    glm::vec3 targetPos{0.0f};
    float speedX = 0;
    bool isAccelerating = false;
    bool reachedPos = false;

    static void Register(engine::Registry& r);

    void SetController(PlayerController*) override {}
    void OnTapUpdate(glm::vec3 tapPos) override;
    void OnRelease() override { isAccelerating = false; }
    void OnTapStart(glm::vec3) override {}

    /// One physics step of `dt` seconds (what FixedUpdate runs).
    void Step(float dt);
    void FixedUpdate() override;
};

}  // namespace game
