/*
 * Registers the collectible objective and settles a player's touch: once the base class has
 * handled the collision, isPositive picks between paying out and hurting the player.
 */
#include "game/gameplay/collect_objective_controller.h"

#include "game/gameplay/objective_fields.h"

namespace game {

void CollectObjectiveController::Register(engine::Registry& r) {
    auto b = engine::RegisterComponent<CollectObjectiveController>(r, "CollectObjectiveController");
    ObjectiveFields(b).Field("isPositive", &CollectObjectiveController::isPositive);
}

void CollectObjectiveController::OnPlayerCollide(engine::SceneObject& player) {
    ObjectiveController::OnPlayerCollide(player);
    if (isPositive) {
        PayOut();
    } else {
        HurtPlayer();
    }
}

}  // namespace game
