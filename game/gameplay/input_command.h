#pragma once
// The player's control schemes: the controller turns pointer input into start, update and
// release calls with a world-space target; the command alone decides how the character moves.
#include <cstdint>
#include <glm/glm.hpp>

namespace game {

class PlayerController;

enum class InputType : int32_t { Tap = 0, Hold = 1 };
enum class MoveInputType : int32_t { Speed = 0, Time = 1 };

class IInputCommand {
public:
    virtual ~IInputCommand() = default;
    virtual void SetController(PlayerController* controller) = 0;
    virtual void OnTapUpdate(glm::vec3 tapPos) = 0;
    /// May arrive repeatedly, and without a preceding start.
    virtual void OnRelease() = 0;
    virtual void OnTapStart(glm::vec3 tapPos) = 0;
};

/// What takes the player's damage.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(float dmg) = 0;
};

}  // namespace game
