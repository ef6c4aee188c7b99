#pragma once
// Drag to steer: the character follows the finger's x, closing the gap like a critically
// damped spring (quick, never overshooting, no dead time when the finger turns back); the
// "Horizontal" axis slides the same target while no finger drags.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/physics/physics.h"
#include "game/foundations/base_manager.h"
#include "game/gameplay/input_command.h"

namespace game {

class GameManager;

class DragMove : public engine::Component, public IInputCommand {
public:
    engine::Ref<engine::Rigidbody> body;
    /// Seconds the spring takes to close most of a gap (about 90 % in twice this).
    float followTime = 0.03f;
    /// Speed limit along x, world units per second; 0 = none.
    float maxSpeedX = 0;
    /// How fast the axis slides the target, world units per second at full tilt.
    float axisSpeed = 9.0f;
    float targetX = 0;
    /// The spring's own speed along x at the end of the last step.
    float speedX = 0;
    bool dragging = false;

    static void Register(engine::Registry& r);

    void SetController(PlayerController* c) override;
    void OnTapStart(glm::vec3 tapPos) override;
    void OnTapUpdate(glm::vec3 tapPos) override;
    void OnRelease() override { dragging = false; }

    void Start() override;
    /// One physics step of `dt` seconds (what FixedUpdate runs).
    void Step(float dt);
    void FixedUpdate() override;

private:
    /// Where the axis puts the target after `dt` seconds, kept inside the view.
    float AxisTarget(float dt) const;

    engine::Ref<PlayerController> controller_;
    mutable ManagerRef<GameManager> gameManager;
};

}  // namespace game
