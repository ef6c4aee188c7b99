/*
 * Remembers the panel's scale and its backdrop's alpha in Awake; each enable then drops both to a
 * start value and tweens them back.
 */
#include "engine/ui/popup_appear.h"

#include "engine/content/reflect.h"

namespace engine {

void PopupAppear::Awake() {
    restScale_ = GetTransform().LocalScale();
    if (Image* b = backdrop.Get()) backdropAlpha_ = b->color.a;
}

void PopupAppear::OnEnable() {
    Play();
}

void PopupAppear::Play() {
    TweenSystem& tweens = GetTweens();
    TweenOptions options;
    options.ease = ease;
    options.unscaledTime = unscaledTime;
    // Start and goal both come from the remembered scale, not the current one, which a replay
    // could catch half grown. A rest scale of 1 starts at 0.6 by default.
    GetTransform().SetLocalScale(restScale_ * startScale);
    tweens.ScaleTo(GetObject(), restScale_, duration, options);
    if (Image* b = backdrop.Get()) {
        b->color.a = 0;
        // OutBack would carry the alpha past its goal; OutQuad does not.
        options.ease = Ease::OutQuad;
        tweens.FadeTo(*b, backdropAlpha_, backdropSeconds, options);
    }
}

void PopupAppear::Register(Registry& r) {
    RegisterComponent<PopupAppear>(r, "PopupAppear")
        .Field("duration", &PopupAppear::duration)
        .Field("startScale", &PopupAppear::startScale)
        .Field("ease", &PopupAppear::ease)
        .Field("backdrop", &PopupAppear::backdrop)
        .Field("backdropSeconds", &PopupAppear::backdropSeconds)
        .Field("unscaledTime", &PopupAppear::unscaledTime)
        .Method("Play", &PopupAppear::Play);
}

}  // namespace engine
