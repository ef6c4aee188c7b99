#include "game/gameplay/drag_move.h"

#include <algorithm>
#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/foundations/utilities.h"
#include "game/gameplay/player_controller.h"

namespace game {

void DragMove::Register(engine::Registry& r) {
    engine::RegisterComponent<DragMove>(r, "DragMove")
        .Field("body", &DragMove::body)
        .Field("followTime", &DragMove::followTime)
        .Field("maxSpeedX", &DragMove::maxSpeedX)
        .Field("axisSpeed", &DragMove::axisSpeed);
}

void DragMove::SetController(PlayerController* c) {
    controller_ = c;
}

void DragMove::Start() {
    targetX = GetTransform().Position().x;
}

void DragMove::OnTapStart(glm::vec3 tapPos) {
    targetX = tapPos.x;
    dragging = true;
}

void DragMove::OnTapUpdate(glm::vec3 tapPos) {
    targetX = tapPos.x;
    dragging = true;
}

float DragMove::AxisTarget(float dt) const {
    const float axis = engine::GetInput().GetAxis("Horizontal");
    if (axis == 0) return targetX;
    const glm::vec3 at = GetTransform().Position();
    // Ahead of the character, not of an old target, so letting go of the key stops it soon.
    glm::vec3 next{at.x + axis * axisSpeed * std::max(dt, followTime), at.y, at.z};
    const GameManager* gm = gameManager.Get();
    return Utilities::ClampToScreen(next, !(gm && gm->Use2D())).x;
}

void DragMove::Step(float dt) {
    const float x = GetTransform().Position().x;
    const PlayerController* player = controller_.Get();
    if (dt <= 0 || (player && !player->playerActive)) {
        // A frozen player stays put and starts again from where it stands (a respawn moves it).
        targetX = x;
        speedX = 0;
        if (engine::Rigidbody* rb = body.Get()) rb->SetVelocity(glm::vec3(0.0f));
        return;
    }
    if (!dragging) targetX = AxisTarget(dt);
    // The exact step of a critically damped spring: stable for any step length.
    const float omega = 2.0f / std::max(followTime, 1e-3f);
    const float gap = x - targetX;
    const float k = speedX + omega * gap;
    const float decay = std::exp(-omega * dt);
    const float nextX = targetX + (gap + k * dt) * decay;
    float nextSpeed = (speedX - omega * k * dt) * decay;
    // The body moves at the step's mean speed, so it lands where the spring says.
    float mean = (nextX - x) / dt;
    if (maxSpeedX > 0) {
        mean = std::clamp(mean, -maxSpeedX, maxSpeedX);
        nextSpeed = std::clamp(nextSpeed, -maxSpeedX, maxSpeedX);
    }
    speedX = nextSpeed;
    if (engine::Rigidbody* rb = body.Get()) {
        rb->SetVelocity({mean, 0, 0});
    } else {
        const glm::vec3 at = GetTransform().Position();
        GetTransform().SetPosition({x + mean * dt, at.y, at.z});
    }
}

void DragMove::FixedUpdate() {
    Step(engine::GetTime().fixedDeltaTime);
}

}  // namespace game
