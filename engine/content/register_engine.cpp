/*
 * Describes the engine's built-in components, records, assets and enums to the registry, so that
 * content can name them. RegisterEngineTypes is the way in: it calls one helper per area and then
 * the static Register function of the types that list their own fields. Nothing is loaded here;
 * each call only stores names next to member pointers, which are used when a content value is read
 * or an object is copied. The quoted strings are what content has to match, so a C++ member can be
 * renamed freely while changing its string breaks content that uses it.
 */
#include "engine/content/register_engine.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_content.h"
#include "engine/content/reflect.h"
#include "engine/core/camera.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_joint.h"
#include "engine/tweens/camera_shake.h"
#include "engine/tweens/tween_animation.h"
#include "engine/ui/button.h"
#include "engine/ui/button_press.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/popup_appear.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// Adds the fields that the colliders inherit from Collider. They are registered again for each
// concrete type because a TypeInfo holds one flat list and FindField does not look into a base
// type. Passing the builder by value is enough, as the copy refers to the same TypeInfo. T must
// derive from Collider, or the assertion in Field fails to compile.
template <class T>
void ColliderFields(TypeBuilder<T> b) {
    b.Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center)
        .Field("friction", &Collider::friction)
        .Field("bounciness", &Collider::bounciness)
        .Field("density", &Collider::density);
}

void RegisterPhysics(Registry& r) {
    // An enum has to be registered by the time content is read, not before the component that uses
    // it, because ReadValue looks it up only then. Left out, every value for such a field would be
    // refused, with "none registered" as the list of choices.
    RegisterEnum<CollisionDetection>(r, "CollisionDetection",
                                     {{"Discrete", CollisionDetection::Discrete},
                                      {"Continuous", CollisionDetection::Continuous}});
    RegisterComponent<Rigidbody>(r, "Rigidbody")
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .Field("inertia", &Rigidbody::inertia)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("collisionDetection", &Rigidbody::collisionDetection);
    HingeJoint::Register(r);
    // The type's own field goes in first and the builder is then handed on, so "size" ends up in
    // the same list as the shared collider fields.
    ColliderFields(
        RegisterComponent<BoxCollider>(r, "BoxCollider").Field("size", &BoxCollider::size));
    ColliderFields(RegisterComponent<CircleCollider>(r, "CircleCollider")
                       .Field("radius", &CircleCollider::radius));
}

void RegisterUi(Registry& r) {
    // The order of the pairs is the order in which an error message lists the choices; the lookup
    // itself goes by name.
    RegisterEnum<TextAnchor>(r, "TextAnchor",
                             {{"UpperLeft", TextAnchor::UpperLeft},
                              {"UpperCenter", TextAnchor::UpperCenter},
                              {"UpperRight", TextAnchor::UpperRight},
                              {"MiddleLeft", TextAnchor::MiddleLeft},
                              {"MiddleCenter", TextAnchor::MiddleCenter},
                              {"MiddleRight", TextAnchor::MiddleRight},
                              {"LowerLeft", TextAnchor::LowerLeft},
                              {"LowerCenter", TextAnchor::LowerCenter},
                              {"LowerRight", TextAnchor::LowerRight}});
    // Content may also give the number of an enumerator, but only a number that belongs to one of
    // these four; another one is reported and the field keeps its value.
    RegisterEnum<FillMethod>(r, "FillMethod",
                             {{"None", FillMethod::None},
                              {"Horizontal", FillMethod::Horizontal},
                              {"Vertical", FillMethod::Vertical},
                              {"Radial360", FillMethod::Radial360}});
    RegisterComponent<Canvas>(r, "Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("sortingOrder", &Canvas::sortingOrder);
    RegisterComponent<Text>(r, "Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("bold", &Text::bold)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("tabularDigits", &Text::tabularDigits);
    RegisterComponent<Image>(r, "Image")
        .Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("raycastTarget", &Image::raycastTarget);
    // onClick holds bound calls, and Click is itself registered as bindable, so the onClick of one
    // button can click another. When a button is copied live, calls aimed at objects copied with
    // it are moved to the copies.
    RegisterComponent<Button>(r, "Button")
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Method("Click", &Button::Click);
}

void RegisterSprites(Registry& r) {
    // SpriteData is a record, so its entry can describe how to fill an existing object but not
    // create one. ReadValue passes the address of such a value to ReadRecord together with its
    // type, which is how this entry is found.
    RegisterRecord<SpriteData>(r, "SpriteData")
        .Field("id", &SpriteData::id)
        .Field("label", &SpriteData::label)
        .Field("labelColor", &SpriteData::labelColor)
        .Field("file", &SpriteData::file)
        .Field("pixels", &SpriteData::pixels)
        .Field("tiled", &SpriteData::tiled)
        .Field("slice", &SpriteData::slice);
    // An asset entry also gets a factory, which needs SpriteTable to be default constructible.
    RegisterAsset<SpriteTable>(r, "SpriteTable").Field("sprites", &SpriteTable::sprites);
    RegisterComponent<SpriteRenderer>(r, "SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("textureOffset", &SpriteRenderer::textureOffset);
    RegisterComponent<ParticleSystem>(r, "ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("sprite", &ParticleSystem::sprite)
        .Field("sortingOrder", &ParticleSystem::sortingOrder);
}

void RegisterAudio(Registry& r) {
    // These names are lower case, unlike those of the other enums here, and the comparison is
    // exact: "sine" is accepted, "Sine" is reported as an error.
    RegisterEnum<Waveform>(r, "Waveform",
                           {{"sine", Waveform::Sine},
                            {"square", Waveform::Square},
                            {"triangle", Waveform::Triangle},
                            {"noise", Waveform::Noise}});
    RegisterRecord<ToneData>(r, "ToneData")
        .Field("notes", &ToneData::notes)
        .Field("noteSeconds", &ToneData::noteSeconds)
        .Field("waveform", &ToneData::waveform)
        .Field("volume", &ToneData::volume)
        .Field("decay", &ToneData::decay);
    RegisterRecord<AudioClipData>(r, "AudioClipData")
        .Field("id", &AudioClipData::id)
        .Field("file", &AudioClipData::file)
        .Field("tone", &AudioClipData::tone);
    RegisterAsset<AudioClipTable>(r, "AudioClipTable").Field("clips", &AudioClipTable::clips);
    // Registering Play and Stop as methods lets a button start or stop a sound from content alone,
    // without code in between.
    RegisterComponent<AudioSource>(r, "AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

}  // namespace

// Call this before reading content that uses these types. It may run again on the same registry:
// Add then empties the field and method lists of a known type before they are refilled, so nothing
// is listed twice.
void RegisterEngineTypes(Registry& r) {
    RegisterComponent<Camera>(r, "Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor);
    RegisterPhysics(r);
    RegisterUi(r);
    RegisterSprites(r);
    RegisterAudio(r);
    // These types keep their field lists in their own Register function. One that is not called
    // leaves its type out of the registry, and a search by name then returns null.
    RectMask::Register(r);
    WorldText::Register(r);
    TweenAnimation::Register(r);
    PopupAppear::Register(r);
    ButtonPress::Register(r);
    FloatingText::Register(r);
    CameraShake::Register(r);
    VerticalLayoutGroup::Register(r);
    HorizontalLayoutGroup::Register(r);
    GridLayoutGroup::Register(r);
    ScrollRect::Register(r);
}

}  // namespace engine
