#pragma once
// A short shake of the camera it sits on (a hit, a crash): the camera jumps about its place by
// up to `strength` world units, calming to rest over `duration`. The offset is added on top of
// whatever else moves the camera and taken off again when the shake ends.
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/fwd.h"

namespace engine {

class CameraShake : public Component {
public:
    float strength = 0.15f;
    float duration = 0.3f;
    float frequency = 30;  ///< new offsets per second
    bool unscaledTime = false;

    /// Shakes with the authored strength (a new shake restarts the old).
    void Shake();
    void ShakeWith(float strengthOverride);
    bool IsShaking() const { return left_ > 0; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    static void Register(Registry& r);

private:
    void SetOffset(glm::vec3 offset);
    Random random_;
    float power_ = 0;
    float left_ = 0;
    float sinceStep_ = 0;
    glm::vec3 applied_{0.0f};
    glm::vec3 previous_{0.0f}, next_{0.0f};
};

}  // namespace engine
