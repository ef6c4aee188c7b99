/*
 * Animates positions, scales, rotations, colours, alphas and texture offsets from one list of
 * tweens. The public starters fill in a target through Make and queue it with Add; nothing is read
 * from the target object yet. LateFrame advances each tween, lets Begin capture the start value
 * once the delay is over, and hands the eased progress from Evaluate to Apply. Completion
 * callbacks are gathered during that pass and run after it.
 */
#include "engine/tweens/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/ui/ui.h"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // about a 10 % overshoot

// Four parabolas joined at height 1, with low points at 0, 0.75, 0.9375 and 0.984375. As n is d
// squared, the first arc reaches 1 exactly at t = 1/d. For t = 0.5 the second arc applies: u is
// about -0.045 and the result about 0.766.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    auto arc = [](float u, float top) { return n * u * u + top; };
    if (t < 1 / d) return arc(t, 0);
    if (t < 2 / d) return arc(t - 1.5f / d, 0.75f);
    if (t < 2.5f / d) return arc(t - 2.25f / d, 0.9375f);
    return arc(t - 2.625f / d, 0.984375f);
}

// Color and Alpha count as one property because both write the alpha of the same Color; running
// together they would overwrite each other.
bool SameProperty(TweenProperty a, TweenProperty b) {
    auto colour = [](TweenProperty p) {
        return p == TweenProperty::Color || p == TweenProperty::Alpha;
    };
    return a == b || (colour(a) && colour(b));
}

glm::vec4 ColorVec(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// The input is clamped but the result is not: the Back and Elastic curves leave 0..1 on purpose,
// so callers must cope with values outside it.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        // InBack turned round, 1 - InBack(1 - t), so the overshoot comes at the end.
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = kBack * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        // The ends are returned directly because the formula misses them slightly: at t = 1 it
        // gives about 1.0005.
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::OutBounce:
            return OutBounce(t);
    }
    return t;
}

TweenSystem& GetTweens() {
    auto* tweens = Engine::Current().GetSystem<TweenSystem>();
    assert(tweens && "No TweenSystem: the engine was made without its built-in systems");
    return *tweens;
}

// Points into the component itself, so writing through it changes the graphic. Null means a type
// without a colour known here; ColorTo and FadeTo assert against that.
Color* TweenSystem::GraphicColor(Component& graphic) {
    if (auto* image = dynamic_cast<Image*>(&graphic)) return &image->color;
    if (auto* text = dynamic_cast<Text*>(&graphic)) return &text->color;
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(&graphic)) return &sprite->color;
    return nullptr;
}

// An object with a rect is placed by its 2D offset, so z reads as 0 here and is dropped by
// SetPosition.
glm::vec3 TweenSystem::PositionOf(const SceneObject& object) {
    if (object.HasRect()) return glm::vec3(object.Rect().offset, 0.0f);
    return object.GetTransform().LocalPosition();
}

void TweenSystem::SetPosition(SceneObject& object, glm::vec3 position) {
    if (object.HasRect())
        object.Rect().offset = glm::vec2(position);
    else
        object.GetTransform().SetLocalPosition(position);
}

// Leaves the start value unset; Begin fills it in later.
TweenSystem::Tween TweenSystem::Make(TweenProperty property, SceneObject& object,
                                     Component* component, float seconds, TweenOptions options) {
    Tween t;
    t.property = property;
    t.object = &object;
    t.component = component;
    t.seconds = seconds;
    t.options = std::move(options);
    return t;
}

// A tween of the same property on the same object and component is replaced, and its onComplete is
// not called. Move, scale and rotate tweens have a null component, so for them the object alone
// decides. The newcomer starts from wherever the old one had got to, since its start value is read
// later.
TweenId TweenSystem::Add(Tween tween) {
    std::erase_if(tweens_, [&](const Tween& t) {
        return SameProperty(t.property, tween.property) && t.object == tween.object &&
               t.component == tween.component;
    });
    tween.id = ++lastId_;
    tween.seconds = std::max(tween.seconds, 0.0f);
    tweens_.push_back(std::move(tween));
    return lastId_;
}

TweenId TweenSystem::MoveTo(SceneObject& object, glm::vec3 target, float seconds,
                            TweenOptions options) {
    Tween t = Make(TweenProperty::Position, object, nullptr, seconds, std::move(options));
    t.to = glm::vec4(target, 0.0f);
    return Add(std::move(t));
}

TweenId TweenSystem::ScaleTo(SceneObject& object, glm::vec3 target, float seconds,
                             TweenOptions options) {
    Tween t = Make(TweenProperty::Scale, object, nullptr, seconds, std::move(options));
    t.to = glm::vec4(target, 0.0f);
    return Add(std::move(t));
}

TweenId TweenSystem::RotateTo(SceneObject& object, glm::quat target, float seconds,
                              TweenOptions options) {
    Tween t = Make(TweenProperty::Rotation, object, nullptr, seconds, std::move(options));
    t.toRotation = target;
    return Add(std::move(t));
}

TweenId TweenSystem::ColorTo(Component& graphic, Color target, float seconds,
                             TweenOptions options) {
    assert(GraphicColor(graphic) && "ColorTo and FadeTo take an Image, Text or SpriteRenderer");
    Tween t =
        Make(TweenProperty::Color, graphic.GetObject(), &graphic, seconds, std::move(options));
    t.to = ColorVec(target);
    return Add(std::move(t));
}

TweenId TweenSystem::FadeTo(Component& graphic, float alpha, float seconds, TweenOptions options) {
    assert(GraphicColor(graphic) && "ColorTo and FadeTo take an Image, Text or SpriteRenderer");
    Tween t =
        Make(TweenProperty::Alpha, graphic.GetObject(), &graphic, seconds, std::move(options));
    // Only the fourth component is used for Alpha; the other three are filler.
    t.to = glm::vec4(alpha);
    return Add(std::move(t));
}

TweenId TweenSystem::TextureOffsetTo(SpriteRenderer& sprite, glm::vec2 target, float seconds,
                                     TweenOptions options) {
    Tween t = Make(TweenProperty::TextureOffset, sprite.GetObject(), &sprite, seconds,
                   std::move(options));
    t.to = glm::vec4(target, 0.0f, 0.0f);
    return Add(std::move(t));
}

// The target keeps the value it has reached, and onComplete is not called.
void TweenSystem::Cancel(TweenId id) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.id == id; });
}

// Colour and texture offset tweens go too, because they store the object that owns their
// component.
void TweenSystem::CancelAll(const SceneObject& object) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.object == &object; });
}

bool TweenSystem::IsRunning(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == id; });
}

// Reads the start value; false when the target is gone.
bool TweenSystem::Begin(Tween& t) {
    SceneObject* object = t.object.Get();
    // Relies on the order of TweenProperty: those from Color on act on a component, which must
    // still exist as well as the object.
    if (!object || (t.property >= TweenProperty::Color && !t.component)) return false;
    switch (t.property) {
        case TweenProperty::Position:
            t.from = glm::vec4(PositionOf(*object), 0.0f);
            break;
        case TweenProperty::Scale:
            t.from = glm::vec4(object->GetTransform().LocalScale(), 0.0f);
            break;
        case TweenProperty::Rotation:
            t.fromRotation = object->GetTransform().LocalRotation();
            // Choosing the nearer of the two equal forms q and -q has to wait until here, where
            // the start rotation is first known.
            if (glm::dot(t.fromRotation, t.toRotation) < 0) t.toRotation = -t.toRotation;
            break;
        case TweenProperty::Color:
        case TweenProperty::Alpha:
            t.from = ColorVec(*GraphicColor(*t.component.Get()));
            break;
        case TweenProperty::TextureOffset:
            t.from = glm::vec4(static_cast<SpriteRenderer*>(t.component.Get())->textureOffset, 0.0f,
                               0.0f);
            break;
    }
    t.started = true;
    return true;
}

// Needs a live object, and a live component for the component properties; LateFrame checks both
// just before.
void TweenSystem::Apply(Tween& t, float e) {
    SceneObject& object = *t.object.Get();
    const glm::vec4 v = t.from + (t.to - t.from) * e;  // unclamped: overshoot shows
    switch (t.property) {
        case TweenProperty::Position:
            SetPosition(object, glm::vec3(v));
            break;
        case TweenProperty::Scale:
            object.GetTransform().SetLocalScale(glm::vec3(v));
            break;
        case TweenProperty::Rotation:
            object.GetTransform().SetLocalRotation(
                glm::normalize(glm::slerp(t.fromRotation, t.toRotation, e)));
            break;
        case TweenProperty::Color: {
            Color& c = *GraphicColor(*t.component.Get());
            // Alpha is held to 0..1 while red, green and blue may overshoot with the ease.
            c = {v.x, v.y, v.z, std::clamp(v.w, 0.0f, 1.0f)};
            break;
        }
        case TweenProperty::Alpha:
            // Writes alpha alone, so a colour changed by other code during the fade is kept.
            GraphicColor(*t.component.Get())->a = std::clamp(v.w, 0.0f, 1.0f);
            break;
        case TweenProperty::TextureOffset:
            static_cast<SpriteRenderer*>(t.component.Get())->textureOffset = glm::vec2(v);
            break;
    }
}

void TweenSystem::LateFrame(Engine& engine) {
    const Time& time = engine.GetTime();
    std::vector<std::function<void()>> completed;
    std::erase_if(tweens_, [&](Tween& t) {
        if (!t.object || (t.property >= TweenProperty::Color && !t.component)) return true;
        t.elapsed += t.options.unscaledTime ? time.unscaledDeltaTime : time.deltaTime;
        // Time since the delay ended. While it is negative the target is untouched, and Begin then
        // reads the value as it stands after the wait.
        const float run = t.elapsed - t.options.delay;
        if (run < 0) return false;
        if (!t.started && !Begin(t)) return true;
        const int loops = t.options.loops;
        // With loops at 0 or below this stays false, and the tween repeats until it is cancelled,
        // replaced or loses its target.
        const bool finished = loops > 0 && run >= t.seconds * static_cast<float>(loops);
        float k = 1;
        int play = loops > 0 ? loops - 1 : 0;
        if (finished) {
            play = loops - 1;
        } else if (t.seconds > 0) {
            // The whole part counts finished plays and the fraction is the progress: with 0.5
            // seconds and run at 0.8, play is 1 and k is 0.6, or 0.4 with yoyo.
            play = static_cast<int>(run / t.seconds);
            k = run / t.seconds - static_cast<float>(play);
        }
        // Odd plays run backwards. On finishing, play is the last one and k is 1, so a yoyo of 2
        // loops ends with k = 0, back at its start value.
        if (t.options.yoyo && play % 2 == 1) k = 1 - k;
        Apply(t, Evaluate(t.options.ease, k));
        // The callback is moved out because the tween is erased as soon as this returns true.
        if (finished && t.options.onComplete) completed.push_back(std::move(t.options.onComplete));
        return finished;
    });
    // Callbacks may start new tweens, so they run once the list is settled.
    for (auto& done : completed) done();
}

}  // namespace engine
