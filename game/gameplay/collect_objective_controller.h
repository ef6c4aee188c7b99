#pragma once
// A good one pays score and currency; a bad one hurts ("Get yellow stuff, dont touch the red
// stuff").
#include "game/gameplay/objective_controller.h"

namespace game {

class CollectObjectiveController : public ObjectiveController {
public:
    bool isPositive = false;

    static void Register(engine::Registry& r);

    void SetIsPositive(bool positive) { isPositive = positive; }

protected:
    void OnPlayerCollide(engine::SceneObject& player) override;
    bool Positive() const override { return isPositive; }
};

}  // namespace game
