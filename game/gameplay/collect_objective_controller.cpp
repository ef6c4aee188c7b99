#include "game/gameplay/collect_objective_controller.h"

#include "game/gameplay/objective_fields.h"
#include "game/gameplay/player_controller.h"

namespace game {

void CollectObjectiveController::Register(engine::Registry& r) {
    auto b = engine::RegisterComponent<CollectObjectiveController>(r, "CollectObjectiveController");
    ObjectiveFields(b).Field("isPositive", &CollectObjectiveController::isPositive);
}

void CollectObjectiveController::OnPlayerCollide(engine::SceneObject& player) {
    ObjectiveController::OnPlayerCollide(player);
    if (isPositive) {
        PayOut();
    } else if (PlayerController* controller = playerController.Get()) {
        controller->TakeDamage(static_cast<float>(damage));
    }
}

}  // namespace game
