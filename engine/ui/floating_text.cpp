/*
 * Moves an object up while its Text fades, then destroys the object. Play starts both tweens with
 * the same duration, and the end of the move triggers the removal. Spawn builds or instantiates
 * such an object, places it, and only then starts the motion.
 */
#include "engine/ui/floating_text.h"

#include <utility>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/tweens/tween.h"
#include "engine/ui/ui.h"

namespace engine {

void FloatingText::OnEnable() {
    Play();
}

// May be called while already running: the new tweens replace those of the same property on the
// same target. Spawn relies on this when a template has already started on enable.
void FloatingText::Play() {
    TweenSystem& tweens = GetTweens();
    TweenOptions rising;
    rising.ease = Ease::OutCubic;
    rising.unscaledTime = unscaledTime;
    SceneObject& self = GetObject();
    // Holds a Ref rather than a pointer, so an object already gone is skipped. Sits on the move,
    // not the fade, so an object without a Text is removed too.
    rising.onComplete = [life = Ref<SceneObject>(&self)] {
        if (SceneObject* o = life.Get()) Destroy(o);
    };
    tweens.MoveTo(self, TweenSystem::PositionOf(self) + glm::vec3(0.0f, rise, 0.0f), duration,
                  rising);
    if (Text* text = GetComponent<Text>()) {
        TweenOptions fading;
        fading.ease = Ease::InQuad;
        fading.unscaledTime = unscaledTime;
        tweens.FadeTo(*text, 0.0f, duration, fading);
    }
}

SceneObject* FloatingText::Spawn(SceneObject& parent, const std::string& text, glm::vec2 offset,
                                 const Prefab& style) {
    Engine& engine = Engine::Current();
    SceneObject* object = nullptr;
    if (style) {
        object = engine.Instantiate(style, &parent);
    } else {
        object = parent.AddChild(std::make_unique<SceneObject>("FloatingText", parent.GetScene()));
    }
    if (!object) return nullptr;
    RectLayout rect = object->HasRect() ? std::as_const(*object).Rect() : RectLayout{};
    // Only an object without a rect gets this default; a template keeps its own size.
    if (!object->HasRect()) rect.size = {400, 120};
    // Anchoring to the parent's bottom left with a centred pivot makes `offset` the position of
    // the text's centre.
    rect.anchor = {0, 0};
    rect.pivot = {0.5f, 0.5f};
    rect.offset = offset;
    rect.stretch = false;
    object->SetRect(rect);
    Text* label = object->GetComponent<Text>();
    if (!label) {
        label = object->AddComponent<Text>();
        label->fontSize = 64;
        label->bold = true;
        label->color = {1, 1, 1, 1};
        label->outlineWidth = 4;
        label->wrap = false;
    }
    label->SetText(text);
    // Started once the text is placed, so it rises from its place.
    if (auto* floating = object->GetComponent<FloatingText>())
        floating->Play();
    else
        object->AddComponent<FloatingText>();
    return object;
}

void FloatingText::Register(Registry& r) {
    RegisterComponent<FloatingText>(r, "FloatingText")
        .Field("rise", &FloatingText::rise)
        .Field("duration", &FloatingText::duration)
        .Field("unscaledTime", &FloatingText::unscaledTime);
}

}  // namespace engine
