#pragma once
// What a hit looks like: the screen's edge flashes red, the camera shakes briefly and the
// player's look blinks. It only listens to the health; the rules live there.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class HealthController;

class DamageFeedback : public engine::Component {
public:
    engine::Ref<HealthController> health;
    engine::Ref<engine::Image> flash;       ///< a full-screen vignette, faded out after each hit
    engine::Ref<engine::SceneObject> look;  ///< the player's model parent, tinted on a hit
    float flashSeconds = 0.35f;

    static void Register(engine::Registry& r);

    void OnHit(float damage);

    void OnEnable() override;
};

}  // namespace game
