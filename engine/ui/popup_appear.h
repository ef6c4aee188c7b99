#pragma once
// How every popup appears: its panel scales in from `startScale` with a slight overshoot and
// its backdrop fades in to the alpha it was authored with. In real time by default, so a
// popup that pauses the game (time scale 0) still animates. Taps act at once meanwhile.
//
//   { "name": "Panel", "components": [ { "type": "PopupAppear", "backdrop": "Canvas/Backdrop" } ] }
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/tweens/tween.h"
#include "engine/ui/ui.h"

namespace engine {

class PopupAppear : public Component {
public:
    float duration = 0.2f;
    float startScale = 0.6f;
    Ease ease = Ease::OutBack;
    Ref<Image> backdrop;  ///< optional: fades from clear to its own alpha
    float backdropSeconds = 0.2f;
    bool unscaledTime = true;

    /// Plays the appearance again (it plays by itself whenever the object is enabled).
    void Play();

    void Awake() override;
    void OnEnable() override;

    static void Register(Registry& r);

private:
    glm::vec3 restScale_{1.0f};
    float backdropAlpha_ = 1;
};

}  // namespace engine
