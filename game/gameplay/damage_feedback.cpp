/*
 * Answers each loss of health with a screen flash, a camera shake and a tint on the player's
 * sprite. OnEnable subscribes to the health's change event, and OnHit starts whichever effects
 * have their target present. The three are independent, so a missing image, shake or sprite skips
 * only its own effect.
 */
#include "game/gameplay/damage_feedback.h"

#include "engine/content/reflect.h"
#include "engine/core/camera.h"
#include "engine/core/sprite.h"
#include "engine/tweens/camera_shake.h"
#include "engine/tweens/tween.h"
#include "game/gameplay/health_controller.h"

namespace game {
namespace {

const engine::Color kHitTint{1.0f, 0.35f, 0.35f, 1.0f};
// The colour the sprite is left with after a hit, whatever colour it had before.
const engine::Color kClear{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void DamageFeedback::Register(engine::Registry& r) {
    engine::RegisterComponent<DamageFeedback>(r, "DamageFeedback")
        .Field("health", &DamageFeedback::health)
        .Field("flash", &DamageFeedback::flash)
        .Field("look", &DamageFeedback::look)
        .Field("flashSeconds", &DamageFeedback::flashSeconds);
}

void DamageFeedback::OnEnable() {
    if (HealthController* h = health.Get())
        Listen(h->OnHealthChanged, [this](float damage) { OnHit(damage); });
}

void DamageFeedback::OnHit(float damage) {
    if (damage <= 0) return;  // healing is not a hit
    engine::TweenSystem& tweens = engine::GetTweens();
    if (engine::Image* image = flash.Get()) {
        // Set to full at once and then faded, so a hit during an earlier fade flashes at full
        // strength again.
        image->color.a = 1.0f;
        tweens.FadeTo(*image, 0.0f, flashSeconds);
    }
    if (engine::Camera* camera = engine::Camera::Main()) {
        if (auto* shake = camera->GetComponent<engine::CameraShake>()) shake->Shake();
    }
    if (engine::SceneObject* model = look.Get()) {
        if (auto* sprite = model->GetComponentInChildren<engine::SpriteRenderer>()) {
            sprite->color = kHitTint;
            tweens.ColorTo(*sprite, kClear, flashSeconds);
        }
    }
}

}  // namespace game
