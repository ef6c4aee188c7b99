#pragma once
// A button that answers the finger: it shrinks while held and springs back with a small
// overshoot when let go. Put it on the object with the Button. Real time, so it works while
// the game is paused; the tap itself is never delayed by the motion.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/tweens/tween.h"
#include "engine/ui/button.h"

namespace engine {

class ButtonPress : public Component {
public:
    float pressedScale = 0.92f;
    float pressSeconds = 0.06f;
    float releaseSeconds = 0.25f;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    static void Register(Registry& r);

private:
    glm::vec3 restScale_{1.0f};
    bool held_ = false;
    TweenId tween_ = 0;
};

}  // namespace engine
