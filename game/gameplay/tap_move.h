#pragma once
// Tap to steer: the character follows the pointer directly, keeping the offset it had to the
// finger when the touch began, at a fixed speed or in a fixed travel time; letting go while
// grounded may jump.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/physics/physics.h"
#include "game/foundations/base_manager.h"
#include "game/gameplay/input_command.h"

namespace game {

class GameManager;

class TapMove : public engine::Component, public IInputCommand {
public:
    float speed = 5.0f;
    float travelTime = 1.0f;
    glm::vec3 jumpForce{0.0f};
    bool useOffset = true;
    MoveInputType moveType = MoveInputType::Speed;
    engine::Ref<engine::Rigidbody> rb;
    glm::vec3 finalPos{0.0f};
    glm::vec3 offsetPos{0.0f};
    float distance = 0;
    bool released = true;
    engine::Ref<PlayerController> controller;

    static void Register(engine::Registry& r);

    void SetController(PlayerController* c) override;
    void OnTapUpdate(glm::vec3 tapPos) override;
    void OnRelease() override;
    void OnTapStart(glm::vec3 tapPos) override;

    /// One physics step of `dt` seconds (what FixedUpdate runs).
    void Step(float dt);
    void FixedUpdate() override;

private:
    void MoveObject(float step);

    ManagerRef<GameManager> gameManager;
};

}  // namespace game
