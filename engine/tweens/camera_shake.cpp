/*
 * Moves its object's local position by a random offset that fades out. Shake and ShakeWith only
 * set up the timers and the next random point; LateUpdate draws further points, blends between
 * them and passes the result to SetOffset, which records it in applied_ so that it can be taken
 * off again.
 */
#include "engine/tweens/camera_shake.h"

#include <algorithm>
#include <functional>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"

namespace engine {

void CameraShake::Awake() {
    // Its own stream, so a shake never shifts the numbers game code draws.
    random_.Seed(std::hash<std::string>{}(GetObject().Path()) ^ 0x5a4bULL);
}

void CameraShake::Shake() {
    ShakeWith(strength);
}

void CameraShake::ShakeWith(float strengthOverride) {
    power_ = std::max(strengthOverride, 0.0f);
    left_ = std::max(duration, 0.0f);
    sinceStep_ = 0;
    previous_ = applied_;
    next_ = {random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f), 0.0f};
}

// Removing the last offset before adding the new one keeps movement made by others: at x 6.1 with
// 0.1 applied, an offset of -0.05 gives 5.95.
void CameraShake::SetOffset(glm::vec3 offset) {
    Transform& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() - applied_ + offset);
    applied_ = offset;
}

void CameraShake::LateUpdate() {
    if (left_ <= 0) return;
    const Time& time = GetTime();
    const float dt = unscaledTime ? time.unscaledDeltaTime : time.deltaTime;
    left_ -= dt;
    if (left_ <= 0) {
        SetOffset(glm::vec3(0.0f));
        return;
    }
    // Eased between random points, so it judders without tearing, fading as it ends.
    const float step = frequency > 0 ? 1.0f / frequency : dt;
    sinceStep_ += dt;
    // A long frame can pass several points: at 30 per second, 0.08 s from a fresh step uses up two
    // and leaves k at about 0.4.
    while (sinceStep_ >= step) {
        sinceStep_ -= step;
        previous_ = next_;
        next_ = {random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f), 0.0f};
    }
    const float k = step > 0 ? sinceStep_ / step : 1.0f;
    const float calm = duration > 0 ? left_ / duration : 0.0f;
    SetOffset(glm::mix(previous_, next_, k) * power_ * calm);
}

void CameraShake::OnDisable() {
    left_ = 0;
    SetOffset(glm::vec3(0.0f));
}

void CameraShake::Register(Registry& r) {
    RegisterComponent<CameraShake>(r, "CameraShake")
        .Field("strength", &CameraShake::strength)
        .Field("duration", &CameraShake::duration)
        .Field("frequency", &CameraShake::frequency)
        .Field("unscaledTime", &CameraShake::unscaledTime)
        .Method("Shake", &CameraShake::Shake)
        .Method("ShakeWith", &CameraShake::ShakeWith);
}

}  // namespace engine
