/*
 * Steers an object toward a pointer position that tap callbacks set and physics steps consume.
 * OnTapStart and OnTapUpdate store the offset, target and distance; each FixedUpdate then runs
 * Step, which works out a step length for MoveObject. The released flag links the two sides: while
 * it is set, Step does nothing.
 */
#include "game/gameplay/tap_move.h"

#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/foundations/utilities.h"
#include "game/gameplay/player_controller.h"

namespace game {

void TapMove::Register(engine::Registry& r) {
    engine::RegisterEnum<MoveInputType>(
        r, "MoveInputType", {{"Speed", MoveInputType::Speed}, {"Time", MoveInputType::Time}});
    engine::RegisterComponent<TapMove>(r, "TapMove")
        .Field("speed", &TapMove::speed)
        .Field("travelTime", &TapMove::travelTime)
        .Field("jumpForce", &TapMove::jumpForce)
        .Field("useOffset", &TapMove::useOffset)
        .Field("moveType", &TapMove::moveType)
        .Field("rb", &TapMove::rb);
}

void TapMove::SetController(PlayerController* c) {
    controller = c;
}

void TapMove::OnTapStart(glm::vec3 tapPos) {
    // With the object at x 3 and the finger at x 1 the offset is 2, so a finger moved to x 4
    // targets x 6.
    if (useOffset) offsetPos = GetTransform().Position() - tapPos;
    released = false;
}

void TapMove::OnTapUpdate(glm::vec3 tapPos) {
    released = false;
    finalPos = tapPos + offsetPos;
    distance = glm::distance(GetTransform().Position(), tapPos);
}

void TapMove::OnRelease() {
    if (released) return;
    released = true;
    offsetPos = glm::vec3(0.0f);
    PlayerController* c = controller.Get();
    if (engine::Rigidbody* body = rb.Get(); body && c && c->IsGrounded())
        body->AddForce(jumpForce, engine::ForceMode::Impulse);
}

void TapMove::Step(float dt) {
    if (released) return;
    switch (moveType) {
        case MoveInputType::Speed:
            MoveObject(speed * dt);
            break;
        case MoveInputType::Time:
            // A distance of 4 with a travelTime of 2 moves 2 units per second, or 0.04 in a 0.02
            // second step.
            MoveObject(distance / travelTime * dt);
            break;
    }
}

void TapMove::MoveObject(float step) {
    const glm::vec3 current = GetTransform().Position();
    const glm::vec3 toTarget = finalPos - current;
    const float length = glm::length(toTarget);
    // Landing on the target when it is within reach avoids overshoot; the zero test avoids
    // dividing by zero.
    const glm::vec3 next =
        length <= step || length == 0 ? finalPos : current + toTarget / length * step;
    // A zero travel time over a zero distance gives no number: stay put.
    if (std::isnan(next.x)) return;
    const GameManager* gm = gameManager.Get();
    GetTransform().SetPosition(Utilities::ClampToScreen(next, !(gm && gm->Use2D())));
}

void TapMove::FixedUpdate() {
    Step(engine::GetTime().fixedDeltaTime);
}

}  // namespace game
