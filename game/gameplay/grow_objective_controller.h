#pragma once
// Makes the player grow when the player is the larger of the two.
#include <glm/glm.hpp>

#include "game/gameplay/objective_controller.h"

namespace game {

class GrowObjectiveController : public ObjectiveController {
public:
    glm::vec3 scale{1.0f};
    glm::vec3 growRate{0.1f};

    static void Register(engine::Registry& r);

    float TotalSize() const { return TotalSize(scale); }
    static float TotalSize(glm::vec3 target) { return target.x + target.y + target.z; }

protected:
    void ObjectiveStart() override;
    void OnPlayerCollide(engine::SceneObject& player) override;
    bool Positive() const override;

private:
    /// The player's size: its parent's scale, or its own when it is a root.
    static float PlayerSize(const engine::SceneObject& player);
};

}  // namespace game
