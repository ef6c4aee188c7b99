/*
 * Keeps the running tweens in one list, which LateFrame advances, writes to their targets and
 * prunes in a single pass. RotateTo and TextureOffsetTo read the start value at the moment of the
 * call and go through Add, which gives out the ids, counting up from 1.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

float SmoothStep(float t) {
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

TweenSystem& GetTweens() {
    auto* tweens = Engine::Current().GetSystem<TweenSystem>();
    assert(tweens && "No TweenSystem: the engine was made without its built-in systems");
    return *tweens;
}

TweenId TweenSystem::Add(Tween tween) {
    // Dropping the old tween first keeps two of them from writing the same value in one frame.
    std::erase_if(tweens_, [&](const Tween& t) {
        return t.isOffset == tween.isOffset &&
               (tween.isOffset ? t.sprite == tween.sprite : t.object == tween.object);
    });
    tween.id = ++lastId_;
    tweens_.push_back(tween);
    return tween.id;
}

TweenId TweenSystem::RotateTo(SceneObject& object, glm::quat target, float seconds) {
    glm::quat from = object.GetTransform().LocalRotation();
    // q and -q are the same rotation; a non-negative dot product picks the form nearer to the
    // start.
    if (glm::dot(from, target) < 0) target = -target;  // the shortest way round
    return Add({0, false, &object, nullptr, from, target, {}, {}, std::max(seconds, 0.0f), 0});
}

TweenId TweenSystem::TextureOffsetTo(SpriteRenderer& sprite, glm::vec2 target, float seconds) {
    return Add({0,
                true,
                &sprite.GetObject(),
                &sprite,
                {},
                {},
                sprite.textureOffset,
                target,
                std::max(seconds, 0.0f),
                0});
}

void TweenSystem::Cancel(TweenId id) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.id == id; });
}

bool TweenSystem::IsRunning(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == id; });
}

void TweenSystem::LateFrame(Engine& engine) {
    const float dt = engine.GetTime().deltaTime;
    std::erase_if(tweens_, [&](Tween& t) {
        SceneObject* object = t.object.Get();
        if (!object || (t.isOffset && !t.sprite)) return true;
        t.elapsed += dt;
        // A duration of zero gives k = 1 at once and avoids the division. At 0.5 of 2 seconds k is
        // 0.25 and the eased value 0.15625.
        const float k = t.seconds > 0 ? std::min(t.elapsed / t.seconds, 1.0f) : 1.0f;
        const float e = SmoothStep(k);
        if (t.isOffset)
            t.sprite->textureOffset = glm::mix(t.fromOffset, t.toOffset, e);
        else
            object->GetTransform().SetLocalRotation(glm::slerp(t.fromRotation, t.toRotation, e));
        return k >= 1.0f;
    });
}

}  // namespace engine
