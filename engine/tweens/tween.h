#pragma once
// Tweens: a property of an object moved to a target over a time along an easing curve, after
// the frame's routines. Position, scale, rotation (the shortest way), colour or alpha of an
// Image, Text or SpriteRenderer, and a sprite's texture offset. A tween in unscaled time runs
// on real time, so a popup opened with the time scale at 0 still animates. A tween whose
// target is destroyed is dropped; a new tween of the same property on the same target
// replaces the old one (colour and alpha count as one property).
//
// A canvas item's position is its rect's offset from its anchor (reference pixels); any other
// object's position is its local position.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/sprite.h"

namespace engine {

using TweenId = uint64_t;

/// Easing curves: progress 0..1 to eased progress (Back and Elastic overshoot past 1).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce
};
float Evaluate(Ease ease, float t);

struct TweenOptions {
    Ease ease = Ease::InOutQuad;
    float delay = 0;                   ///< seconds before it starts; the start value is read then
    bool unscaledTime = false;         ///< real seconds: runs while the time scale is 0
    int loops = 1;                     ///< times it plays; 0 or less repeats until cancelled
    bool yoyo = false;                 ///< every other play runs backwards
    std::function<void()> onComplete;  ///< after the last play (not when cancelled)
};

enum class TweenProperty { Position, Scale, Rotation, Color, Alpha, TextureOffset };

class TweenSystem : public EngineSystem {
public:
    void LateFrame(Engine& engine) override;

    TweenId MoveTo(SceneObject& object, glm::vec3 target, float seconds, TweenOptions options = {});
    TweenId ScaleTo(SceneObject& object, glm::vec3 target, float seconds,
                    TweenOptions options = {});
    /// Turns the object's local rotation to `target`.
    TweenId RotateTo(SceneObject& object, glm::quat target, float seconds,
                     TweenOptions options = {});
    /// `graphic` is an Image, a Text or a SpriteRenderer.
    TweenId ColorTo(Component& graphic, Color target, float seconds, TweenOptions options = {});
    TweenId FadeTo(Component& graphic, float alpha, float seconds, TweenOptions options = {});
    TweenId TextureOffsetTo(SpriteRenderer& sprite, glm::vec2 target, float seconds,
                            TweenOptions options = {});

    void Cancel(TweenId id);
    /// Cancels every tween of the object and of its components.
    void CancelAll(const SceneObject& object);
    bool IsRunning(TweenId id) const;
    size_t Count() const { return tweens_.size(); }

    /// The colour an Image, Text or SpriteRenderer draws with, or nullptr for other components.
    static Color* GraphicColor(Component& graphic);
    /// What a position tween moves: the rect offset of a canvas item, else the local position.
    static glm::vec3 PositionOf(const SceneObject& object);
    static void SetPosition(SceneObject& object, glm::vec3 position);

private:
    struct Tween {
        TweenId id = 0;
        TweenProperty property = TweenProperty::Position;
        Ref<SceneObject> object;
        Ref<Component> component;
        glm::vec4 from{0.0f}, to{0.0f};
        glm::quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
        float seconds = 0, elapsed = 0;
        bool started = false;
        TweenOptions options;
    };
    static Tween Make(TweenProperty property, SceneObject& object, Component* component,
                      float seconds, TweenOptions options);
    TweenId Add(Tween tween);
    bool Begin(Tween& t);
    void Apply(Tween& t, float eased);
    std::vector<Tween> tweens_;
    TweenId lastId_ = 0;
};

/// The current engine's tween system (always present in an engine with built-in systems).
TweenSystem& GetTweens();

}  // namespace engine
