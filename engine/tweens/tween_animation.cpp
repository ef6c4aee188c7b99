/*
 * Turns a tween described in content into one that runs in the TweenSystem. The codec reads a
 * number, list or colour into four floats plus a count of how many were given. Play fills the
 * components left out from the object's present value, writes the start value to the object and
 * asks the TweenSystem for the motion. The id it gets back is the only link to the running tween:
 * Stop cancels through it, IsPlaying queries it, and 0 means there is none.
 */
#include "engine/tweens/tween_animation.h"

#include "engine/content/reflect.h"
#include "engine/log.h"
#include "engine/ui/ui.h"

namespace engine {

// Reads into a local value and assigns `out` only at the end, so a failed read leaves the earlier
// value untouched.
template <>
struct ContentCodec<TweenValue> {
    static void Read(TweenValue& out, const ContentJson& j, LoadContext& ctx) {
        TweenValue value;
        if (j.is_number()) {
            // A count of 1 marks a lone number, whose meaning depends on the property; Expand
            // settles that later.
            float n = 0;
            ReadValue(n, j, ctx);
            value = {glm::vec4(n), 1};
        } else if (j.is_string()) {
            Color c;
            // A bad colour string shows up only as a new error in the context, so the count is
            // compared before and after.
            const size_t before = ctx.ErrorCount();
            ReadValue(c, j, ctx);
            if (ctx.ErrorCount() > before) return;
            value = {{c.r, c.g, c.b, c.a}, 4};
        } else if (j.is_array()) {
            // Writes straight into the vec4 through its first float. The upper bound of 4 also
            // keeps the loop in Expand inside the vector.
            if (!detail::ReadFloats(j, &value.v.x, 2, 4, ctx)) return;
            value.count = static_cast<int>(j.size());
        } else {
            return ctx.Error("expected a number, a list of numbers or a colour, got " +
                             detail::KindOf(j));
        }
        out = value;
    }
};

namespace {

// The value a content number or list stands for, given the property and the current value.
glm::vec4 Expand(const TweenValue& t, TweenProperty property, glm::vec4 current) {
    // A lone number means something different for each property: 2 as a scale is (2, 2, 2), 90 as
    // a rotation is 90 degrees about z, and 0.5 as an alpha keeps the current red, green and blue.
    // For the others it replaces x only.
    if (t.count == 1) {
        switch (property) {
            case TweenProperty::Scale:
                return {t.v.x, t.v.x, t.v.x, 0};
            case TweenProperty::Rotation:
                return {0, 0, t.v.x, 0};
            case TweenProperty::Alpha:
                return {current.x, current.y, current.z, t.v.x};
            default:
                return {t.v.x, current.y, current.z, current.w};
        }
    }
    // A list replaces the leading components and keeps the rest: [0, 24] over a current (5, 7, 3)
    // gives (0, 24, 3).
    glm::vec4 v = current;
    for (int i = 0; i < t.count; ++i) v[i] = t.v[i];
    return v;
}

}  // namespace

// Works out start and end in content units (degrees for rotation), then converts them for the
// matching TweenSystem call. An unset `from` starts from whatever value the object holds at this
// moment.
void TweenAnimation::Play() {
    SceneObject* object = target ? target.Get() : &GetObject();
    TweenSystem& tweens = GetTweens();
    // Comes before any early return, so a Play that finds nothing to colour still ends the
    // previous run and leaves id_ at 0.
    Stop();
    Component* graphic = nullptr;
    if (property == TweenProperty::Color || property == TweenProperty::Alpha) {
        // The first live component that has a colour wins, in component order.
        for (const auto& c : object->Components()) {
            if (c->IsAlive() && TweenSystem::GraphicColor(*c)) {
                graphic = c.get();
                break;
            }
        }
        if (!graphic) {
            Log::Error("The tween on {0} has nothing to colour: no Image, Text or SpriteRenderer",
                       object->Path());
            return;
        }
    }
    Transform& t = object->GetTransform();
    glm::vec4 current{0.0f};
    switch (property) {
        case TweenProperty::Position:
            current = glm::vec4(TweenSystem::PositionOf(*object), 0);
            break;
        case TweenProperty::Scale:
            current = glm::vec4(t.LocalScale(), 0);
            break;
        case TweenProperty::Rotation:
            // glm gives Euler angles in radians; content uses degrees, and the values are turned
            // back into radians when applied below.
            current = glm::vec4(glm::degrees(glm::eulerAngles(t.LocalRotation())), 0);
            break;
        case TweenProperty::Color:
        case TweenProperty::Alpha: {
            const Color& c = *TweenSystem::GraphicColor(*graphic);
            current = {c.r, c.g, c.b, c.a};
            break;
        }
        case TweenProperty::TextureOffset:
            // Without a SpriteRenderer the offset stays zero here, and the last switch then starts
            // no tween.
            if (auto* sprite = object->GetComponent<SpriteRenderer>())
                current = glm::vec4(sprite->textureOffset, 0, 0);
            break;
    }
    // A partial `from` takes its missing components from the current value.
    const glm::vec4 start = from.count ? Expand(from, property, current) : current;
    // Omitted components must leave the start unchanged, so a relative `to` is expanded over zero
    // and an absolute one over the start. From (10, 20, 0), a `to` of [0, 24] ends at (10, 44, 0)
    // when relative and at (0, 24, 0) otherwise.
    const glm::vec4 end =
        relative ? start + Expand(to, property, glm::vec4(0.0f)) : Expand(to, property, start);
    // Positional: the values must follow the order of the fields in TweenOptions. The last one
    // leaves onComplete empty.
    TweenOptions options{ease, delay, unscaledTime, loops, yoyo, {}};
    // The start value is set now, so a delayed tween does not show its end value first.
    switch (property) {
        case TweenProperty::Position:
            TweenSystem::SetPosition(*object, glm::vec3(start));
            id_ = tweens.MoveTo(*object, glm::vec3(end), duration, options);
            break;
        case TweenProperty::Scale:
            t.SetLocalScale(glm::vec3(start));
            id_ = tweens.ScaleTo(*object, glm::vec3(end), duration, options);
            break;
        case TweenProperty::Rotation:
            // The turn takes the shortest way between two quaternions, so going from 0 to 270
            // degrees turns 90 degrees backwards, and 0 to 360 shows no turn at all.
            t.SetLocalRotation(glm::quat(glm::radians(glm::vec3(start))));
            id_ = tweens.RotateTo(*object, glm::quat(glm::radians(glm::vec3(end))), duration,
                                  options);
            break;
        case TweenProperty::Color:
        case TweenProperty::Alpha:
            *TweenSystem::GraphicColor(*graphic) = {start.x, start.y, start.z, start.w};
            // Alpha runs as a colour tween too. With lone numbers Expand gives start and end the
            // same red, green and blue, so only the alpha moves.
            id_ = tweens.ColorTo(*graphic, {end.x, end.y, end.z, end.w}, duration, options);
            break;
        case TweenProperty::TextureOffset:
            if (auto* sprite = object->GetComponent<SpriteRenderer>()) {
                sprite->textureOffset = glm::vec2(start);
                id_ = tweens.TextureOffsetTo(*sprite, glm::vec2(end), duration, options);
            }
            break;
    }
}

// Without a current engine there is nothing to cancel, and the id is simply forgotten.
void TweenAnimation::Stop() {
    if (id_ && Engine::HasCurrent()) {
        if (auto* tweens = Engine::Current().GetSystem<TweenSystem>()) tweens->Cancel(id_);
    }
    id_ = 0;
}

// id_ is kept after a tween finishes by itself, so a nonzero id is not enough and the system is
// asked. Needs a current engine.
bool TweenAnimation::IsPlaying() const {
    auto* tweens = Engine::Current().GetSystem<TweenSystem>();
    return id_ && tweens && tweens->IsRunning(id_);
}

void TweenAnimation::OnEnable() {
    if (playOnEnable) Play();
}

// Also ends a tween started by a direct call to Play, and one that moves another object through
// `target`.
void TweenAnimation::OnDisable() {
    Stop();
}

// The strings are the names content uses, so renaming one breaks content written with it. The
// class itself appears there as "Tween".
void TweenAnimation::Register(Registry& r) {
    RegisterEnum<Ease>(r, "Ease",
                       {{"Linear", Ease::Linear},
                        {"InQuad", Ease::InQuad},
                        {"OutQuad", Ease::OutQuad},
                        {"InOutQuad", Ease::InOutQuad},
                        {"InCubic", Ease::InCubic},
                        {"OutCubic", Ease::OutCubic},
                        {"InOutCubic", Ease::InOutCubic},
                        {"InOutSine", Ease::InOutSine},
                        {"InBack", Ease::InBack},
                        {"OutBack", Ease::OutBack},
                        {"InOutBack", Ease::InOutBack},
                        {"OutElastic", Ease::OutElastic},
                        {"OutBounce", Ease::OutBounce}});
    // A new TweenProperty needs a name here as well as a case in both switches of Play.
    RegisterEnum<TweenProperty>(r, "TweenProperty",
                                {{"position", TweenProperty::Position},
                                 {"scale", TweenProperty::Scale},
                                 {"rotation", TweenProperty::Rotation},
                                 {"color", TweenProperty::Color},
                                 {"alpha", TweenProperty::Alpha},
                                 {"textureOffset", TweenProperty::TextureOffset}});
    RegisterComponent<TweenAnimation>(r, "Tween")
        .Field("property", &TweenAnimation::property)
        .Field("to", &TweenAnimation::to)
        .Field("from", &TweenAnimation::from)
        .Field("relative", &TweenAnimation::relative)
        .Field("duration", &TweenAnimation::duration)
        .Field("delay", &TweenAnimation::delay)
        .Field("ease", &TweenAnimation::ease)
        .Field("loops", &TweenAnimation::loops)
        .Field("yoyo", &TweenAnimation::yoyo)
        .Field("unscaledTime", &TweenAnimation::unscaledTime)
        .Field("playOnEnable", &TweenAnimation::playOnEnable)
        .Field("target", &TweenAnimation::target)
        .Method("Play", &TweenAnimation::Play)
        .Method("Stop", &TweenAnimation::Stop);
}

}  // namespace engine
