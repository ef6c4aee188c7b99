/*
 * Watches each frame whether the UiSystem holds this object's button and starts a scale tween when
 * that changes.
 */
#include "engine/ui/button_press.h"

#include "engine/content/reflect.h"
#include "engine/ui/ui_system.h"

namespace engine {

void ButtonPress::Awake() {
    // Taken once, so a scale set later is overwritten by the next press or release.
    restScale_ = GetTransform().LocalScale();
}

void ButtonPress::LateUpdate() {
    const auto* ui = Engine::Current().GetSystem<UiSystem>();
    const Button* button = GetComponent<Button>();
    const bool held = ui && button && ui->PressedButton() == button;
    // Acts on changes only; a new tween every frame would keep replacing the running one and
    // restart its easing.
    if (held == held_) return;
    held_ = held;
    TweenOptions options;
    options.unscaledTime = true;
    if (held) {
        options.ease = Ease::OutQuad;
        tween_ = GetTweens().ScaleTo(GetObject(), restScale_ * pressedScale, pressSeconds, options);
    } else {
        options.ease = Ease::OutBack;
        tween_ = GetTweens().ScaleTo(GetObject(), restScale_, releaseSeconds, options);
    }
}

void ButtonPress::OnDisable() {
    // A button hidden mid-motion comes back at its size.
    if (auto* tweens = Engine::Current().GetSystem<TweenSystem>();
        tweens && tweens->IsRunning(tween_)) {
        tweens->Cancel(tween_);
        GetTransform().SetLocalScale(restScale_);
    }
    // If the button is still held when enabled again, this makes LateUpdate see a change and
    // shrink it anew.
    held_ = false;
}

void ButtonPress::Register(Registry& r) {
    RegisterComponent<ButtonPress>(r, "ButtonPress")
        .Field("pressedScale", &ButtonPress::pressedScale)
        .Field("pressSeconds", &ButtonPress::pressSeconds)
        .Field("releaseSeconds", &ButtonPress::releaseSeconds);
}

}  // namespace engine
