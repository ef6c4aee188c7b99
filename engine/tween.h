#pragma once
// Tweens: a rotation (by the shortest path) or a sprite's texture offset moved to a target over
// a time, eased in and out, in scaled time after the frame's routines. A tween whose target
// is destroyed is dropped; a new tween of the same kind on the same target replaces the old.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/engine.h"
#include "engine/sprite.h"

namespace engine {

using TweenId = uint64_t;

class TweenSystem : public EngineSystem {
public:
    void LateFrame(Engine& engine) override;

    /// Turns the object's local rotation to `target` over `seconds`.
    TweenId RotateTo(SceneObject& object, glm::quat target, float seconds);
    /// Moves the sprite's texture offset to `target` over `seconds`.
    TweenId TextureOffsetTo(SpriteRenderer& sprite, glm::vec2 target, float seconds);
    void Cancel(TweenId id);
    bool IsRunning(TweenId id) const;
    size_t Count() const { return tweens_.size(); }

private:
    struct Tween {
        TweenId id;
        bool isOffset;
        Ref<SceneObject> object;
        Ref<SpriteRenderer> sprite;
        glm::quat fromRotation, toRotation;
        glm::vec2 fromOffset, toOffset;
        float seconds, elapsed;
    };
    TweenId Add(Tween tween);
    std::vector<Tween> tweens_;
    TweenId lastId_ = 0;
};

/// The current engine's tween system (always present in an engine with built-in systems).
TweenSystem& GetTweens();

}  // namespace engine
