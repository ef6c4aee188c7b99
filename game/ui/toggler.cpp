/*
 * Keeps an on/off state and draws it as a background colour and a pip placed on one of two marker
 * objects. ToggleState flips it, slides the pip and raises OnToggleInt. SetState and Start place
 * the pip at once and raise nothing, so an owner can load a stored value without hearing it back.
 */
#include "game/ui/toggler.h"

#include "engine/content/reflect.h"
#include "engine/tweens/tween.h"

namespace game {

void Toggler::Register(engine::Registry& r) {
    engine::RegisterComponent<Toggler>(r, "Toggler")
        .Field("togglePip", &Toggler::togglePip)
        .Field("toggleBg", &Toggler::toggleBg)
        .Field("offPosition", &Toggler::offPosition)
        .Field("onPosition", &Toggler::onPosition)
        .Field("onColor", &Toggler::onColor)
        .Field("offColor", &Toggler::offColor)
        .Field("isOn", &Toggler::isOn)
        .Field("slideSeconds", &Toggler::slideSeconds)
        .Method("ToggleState", &Toggler::ToggleState);
}

void Toggler::Start() {
    // Draws isOn as it stands, so a SetState made before this Start is kept.
    SetStateDisplay();
}

void Toggler::ToggleState() {
    isOn = !isOn;
    ShowState(true);
    OnToggleInt.Raise(IsOnAsInt());
}

void Toggler::SetState(int newState) {
    // Other values, such as 2 or -1, leave isOn alone and only redraw it.
    if (newState == 0 || newState == 1) isOn = newState == 1;
    SetStateDisplay();
}

void Toggler::SetStateDisplay() {
    ShowState(false);
}

void Toggler::ShowState(bool slide) {
    if (engine::Image* bg = toggleBg.Get()) bg->color = isOn ? onColor : offColor;
    engine::SceneObject* pip = togglePip.Get();
    const engine::SceneObject* marker = (isOn ? onPosition : offPosition).Get();
    if (!pip || !marker) return;
    const glm::vec3 target = engine::TweenSystem::PositionOf(*marker);
    engine::TweenSystem& tweens = engine::GetTweens();
    if (slide && slideSeconds > 0) {
        engine::TweenOptions options;
        options.ease = engine::Ease::OutCubic;
        // Lets the pip slide on a screen that holds game time, as the settings screen does.
        options.unscaledTime = true;
        tweens.MoveTo(*pip, target, slideSeconds, options);
        return;
    }
    // A slide still running would carry the pip on to its old target after this jump.
    tweens.CancelAll(*pip);
    engine::TweenSystem::SetPosition(*pip, target);
}

}  // namespace game
