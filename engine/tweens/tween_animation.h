#pragma once
// A tween set up in content: plays when its object is enabled (or when Play is called) and
// stops when it is disabled. "to" is a number, a list of 2 to 4 numbers or a colour:
//
//   { "type": "Tween", "property": "position", "to": [0, 24], "relative": true,
//     "duration": 1.2, "ease": "InOutSine", "loops": 0, "yoyo": true }
//
// position: the rect offset of a canvas item, else the local position; scale: one number for
// all axes; rotation: degrees about z (or three Euler angles); color: a colour; alpha: 0..1.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/tweens/tween.h"

namespace engine {

/// A tween's end value as written in content.
struct TweenValue {
    glm::vec4 v{0.0f};
    int count = 0;  ///< numbers given (a colour gives 4); 0 when unset
};

class TweenAnimation : public Component {
public:
    TweenProperty property = TweenProperty::Position;
    TweenValue to;
    TweenValue from;        ///< unset: start from the current value
    bool relative = false;  ///< `to` is added to the start value
    float duration = 0.3f;
    float delay = 0;
    Ease ease = Ease::InOutQuad;
    int loops = 1;  ///< 0 repeats until stopped
    bool yoyo = false;
    bool unscaledTime = false;
    bool playOnEnable = true;
    Ref<SceneObject> target;  ///< unset: this object

    void Play();
    void Stop();
    bool IsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Register(Registry& r);

private:
    TweenId id_ = 0;
};

}  // namespace engine
