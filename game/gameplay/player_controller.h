#pragma once
// The player character: pointer input becomes command calls with a target point, damage is
// forwarded to the health, grow objectives scale it, and the game manager switches it on and
// off and sends it back to its start on a respawn.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/physics/physics.h"
#include "game/foundations/base_manager.h"
#include "game/gameplay/input_command.h"

namespace game {

class GameManager;

class PlayerController : public engine::Component {
public:
    InputType inputMode = InputType::Hold;
    engine::Ref<engine::SceneObject> healthTarget;
    bool lockX = false;
    bool lockY = false;
    glm::vec3 lockPosition{0.0f};
    engine::Ref<engine::Rigidbody> rb;
    glm::vec3 startPos{0.0f};
    bool playerActive = true;
    bool selected = false;
    bool isGrounded = false;

    static void Register(engine::Registry& r);

    IInputCommand* InputCommand() const;
    IDamageable* Damageable() const;
    bool IsGrounded() const { return isGrounded; }

    void OnSelect();
    void Move();
    void OnRelease();
    void TakeDamage(float dmg);
    void TogglePlayerActive(bool active);
    void UpScale(glm::vec3 scaleRate);
    void MoveBackToStart();
    /// The pointer as a world target inside the camera's view, with the axis locks applied.
    glm::vec3 GetTargetPos() const;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    /// The component implementing T on `target` (or on the player's own object), or none.
    template <class T>
    engine::Ref<engine::Component> RetrieveInterface(engine::SceneObject* target) const;
    void PollInput();
    void SetGroundContact(const engine::SceneObject& other, bool touching);

    // Kept as component handles: the health may live on another object that goes first.
    engine::Ref<engine::Component> inputCommand_;
    engine::Ref<engine::Component> damageable_;
    mutable ManagerRef<GameManager> gameManager;
};

}  // namespace game
