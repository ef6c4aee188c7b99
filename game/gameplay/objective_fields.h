/*
 * Chains the shared ObjectiveController members onto a type builder and hands the builder back, so
 * the caller can go on adding a kind's own fields in the same expression.
 */
#pragma once
// The fields every objective kind shares, registered once for each kind's type.
#include "engine/content/reflect.h"
#include "game/gameplay/objective_controller.h"

namespace game {

// Every member pointer below is taken from ObjectiveController, so T is meant to be that class or
// one derived from it. A member declared in a derived kind has to be added by the caller.
template <class T>
engine::TypeBuilder<T>& ObjectiveFields(engine::TypeBuilder<T>& b) {
    // The string is given apart from the member pointer, so renaming a C++ member leaves its
    // registered name unchanged.
    return b.Field("sprite", &ObjectiveController::sprite)
        .Field("mesh", &ObjectiveController::mesh)
        .Field("speed", &ObjectiveController::speed)
        .Field("speedScale", &ObjectiveController::speedScale)
        .Field("minSpeed", &ObjectiveController::minSpeed)
        .Field("maxSpeed", &ObjectiveController::maxSpeed)
        .Field("direction", &ObjectiveController::direction)
        .Field("moveType", &ObjectiveController::moveType)
        .Field("slalomRange", &ObjectiveController::slalomRange)
        .Field("rotationSpeed", &ObjectiveController::rotationSpeed)
        .Field("currencyType", &ObjectiveController::currencyType)
        .Field("currencyVal", &ObjectiveController::currencyVal)
        .Field("scoreVal", &ObjectiveController::scoreVal)
        .Field("damage", &ObjectiveController::damage)
        .Field("deathEffect", &ObjectiveController::deathEffect)
        .Field("deathScale", &ObjectiveController::deathScale)
        .Field("destroySFXId", &ObjectiveController::destroySFXId)
        .Field("lifeSpan", &ObjectiveController::lifeSpan)
        .Field("scorePopup", &ObjectiveController::scorePopup);
}

}  // namespace game
