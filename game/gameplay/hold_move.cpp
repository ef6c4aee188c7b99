/*
 * Turns the held pointer's position into a sideways speed, integrated once per physics step.
 * Pointer calls merely store the target, the pull and the held flag; Step reads them to choose
 * between accelerating and braking, then writes the body's velocity.
 */
#include "game/gameplay/hold_move.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"

namespace game {

void HoldMove::Register(engine::Registry& r) {
    engine::RegisterComponent<HoldMove>(r, "HoldMove")
        .Field("body", &HoldMove::body)
        .Field("accelerationRate", &HoldMove::accelerationRate)
        .Field("deccelerationRate", &HoldMove::deccelerationRate)
        .Field("maxSpeedX", &HoldMove::maxSpeedX)
        .Field("stopSensitivity", &HoldMove::stopSensitivity);
}

void HoldMove::OnTapUpdate(glm::vec3 tapPos) {
    targetPos = tapPos;
    // Not normalised: the pull grows with the distance at the last update.
    direction = tapPos - GetTransform().Position();
    isAccelerating = true;
}

void HoldMove::Step(float dt) {
    // The distance covers all three axes, so a target offset in y or z by stopSensitivity or more
    // never counts as reached.
    reachedPos = glm::distance(GetTransform().Position(), targetPos) < stopSensitivity;
    if (!reachedPos && isAccelerating) {
        // With a rate of 2, a pull of 3 and a step of 0.02 seconds, the speed gains 0.12, up to
        // maxSpeedX either way.
        speedX = std::clamp(speedX + accelerationRate * direction.x * dt, -maxSpeedX, maxSpeedX);
    } else {
        // Brakes against the last direction and never reverses the motion.
        speedX -= deccelerationRate * direction.x * dt;
        if ((direction.x > 0 && speedX <= 0) || (direction.x <= 0 && speedX >= 0)) speedX = 0;
    }
    // Replaces the whole velocity, so y and z motion from other sources is reset at each step.
    if (engine::Rigidbody* rb = body.Get()) rb->SetVelocity({speedX, 0, 0});
}

void HoldMove::FixedUpdate() {
    Step(engine::GetTime().fixedDeltaTime);
}

}  // namespace game
