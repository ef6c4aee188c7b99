/*
 * Compares the player's size with this objective's own and asks the player controller to grow when
 * the player is strictly larger. Size is the sum of the three scale components, and the same
 * comparison decides both the effect of a touch and whether the objective counts as positive.
 */
#include "game/gameplay/grow_objective_controller.h"

#include "engine/core/engine.h"
#include "engine/log.h"
#include "game/gameplay/objective_fields.h"
#include "game/gameplay/player_controller.h"

namespace game {

void GrowObjectiveController::Register(engine::Registry& r) {
    auto b = engine::RegisterComponent<GrowObjectiveController>(r, "GrowObjectiveController");
    ObjectiveFields(b)
        .Field("scale", &GrowObjectiveController::scale)
        .Field("growRate", &GrowObjectiveController::growRate);
}

void GrowObjectiveController::ObjectiveStart() {
    ObjectiveController::ObjectiveStart();
    // The comparisons read the scale field, not the model's transform, so both must change
    // together for the model to look as large as it counts.
    if (engine::SceneObject* model = CurrActiveModel().Get())
        model->GetTransform().SetLocalScale(scale);
}

float GrowObjectiveController::PlayerSize(const engine::SceneObject& player) {
    // The player's collider sits on the object that grows; measuring that object (rather
    // than a parent that never grows) lets each growth count in the next comparison.
    const engine::SceneObject* measured = player.Parent() ? player.Parent() : &player;
    return TotalSize(measured->GetTransform().LocalScale());
}

void GrowObjectiveController::OnPlayerCollide(engine::SceneObject& player) {
    ObjectiveController::OnPlayerCollide(player);
    // Equal sizes don't grow the player: a scale of (1, 1, 1) on both sides gives 3 against 3,
    // which fails the test.
    if (PlayerSize(player) > TotalSize()) {
        if (PlayerController* controller = playerController.Get()) controller->UpScale(growRate);
        engine::Log::Error("Grew");
    } else {
        engine::Log::Error("Player smaller");
    }
}

// Depends on the player's size at the moment of the call, so the answer can change as the player
// grows. Without a player it is false.
bool GrowObjectiveController::Positive() const {
    const PlayerController* player = engine::FindObjectOfType<PlayerController>();
    return player && PlayerSize(player->GetObject()) > TotalSize();
}

}  // namespace game
