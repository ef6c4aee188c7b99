/*
 * Routes both damage and healing through TakeDamage, which spends a shield charge or changes the
 * value, updates the display, tells the listeners and detects death. Death sets a flag that blocks
 * further calls until ResetHp clears it, which the level's continue event triggers. The loss
 * itself is reported later by a routine.
 */
#include "game/gameplay/health_controller.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/particles.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/particle_handler.h"
#include "game/gameplay/resource_display.h"

namespace game {

void HealthController::Register(engine::Registry& r) {
    engine::RegisterComponent<HealthController>(r, "HealthController")
        .Field("maxVal", &HealthController::maxVal)
        .Field("resourceDisplay", &HealthController::resourceDisplay)
        .Field("deathEffect", &HealthController::deathEffect)
        .Field("deathScale", &HealthController::deathScale)
        .Field("deathDelay", &HealthController::deathDelay)
        .Field("deathSoundId", &HealthController::deathSoundId)
        .Field("shieldDisplay", &HealthController::shieldDisplay)
        .Field("shieldSoundId", &HealthController::shieldSoundId);
}

void HealthController::OnEnable() {
    if (LevelManager* levels = levelManager.Get())
        Listen(levels->OnContinue, [this] { ResetHp(); });
}

void HealthController::ResourceStart() {
    // Filled before the base start runs, so that step already finds full health.
    currVal = maxVal;
    RefreshShield();
    ResourceController::ResourceStart();
}

void HealthController::TakeDamage(float dmg) {
    if (isDead_) return;
    // One charge absorbs a whole hit whatever its size, and OnHealthChanged is not raised for it.
    // Healing has a negative amount and passes the shield without spending a charge.
    if (dmg > 0 && shieldCharges_ > 0) {
        --shieldCharges_;
        RefreshShield();
        if (AudioManager* audio = audioManager.Get(); audio && !shieldSoundId.empty())
            audio->PlayAudio(shieldSoundId);
        return;
    }
    const bool wasAlive = currVal > 0;
    SetCurrVal(currVal - dmg);
    RefreshDisplay();
    // Raised before the death check, so on a fatal hit listeners still see IsDead() as false.
    OnHealthChanged.Raise(dmg);
    // Only the passage to zero is a death; a player already at zero (a maximum of 0) is not
    // killed again by every later touch.
    if (currVal <= 0 && wasAlive) DeathSequence();
}

void HealthController::ResetHp() {
    // Must be cleared first, as TakeDamage returns at once while it is set. The negative amount
    // then heals through the usual path, so display and listeners follow.
    isDead_ = false;
    TakeDamage(-maxVal);
}

void HealthController::AddShield(int charges) {
    // A negative count takes charges away, but never below 0: 1 charge and -3 leaves 0.
    shieldCharges_ = std::max(0, shieldCharges_ + charges);
    RefreshShield();
}

void HealthController::RefreshShield() {
    if (engine::SceneObject* shield = shieldDisplay.Get()) shield->SetActive(shieldCharges_ > 0);
}

void HealthController::SetNewDeathEffect(const engine::Prefab& deathPrefab) {
    // An empty prefab is refused and the present effect stays in use.
    if (!deathPrefab) {
        engine::Log::Error("No valid death prefab found!");
        return;
    }
    deathEffect = deathPrefab;
}

void HealthController::DeathSequence() {
    isDead_ = true;
    if (deathEffect) SpawnParticleEffect(deathEffect, GetTransform().Position(), deathScale);
    GameManager* gm = gameManager.Get();
    if (gm) {
        gm->TogglePlayerActive(false);
        gm->TogglePlayerModel(false);
    }
    if (AudioManager* audio = audioManager.Get()) audio->PlayAudio(deathSoundId);
    StartRoutine(ReportDeathCR());
}

engine::Routine HealthController::ReportDeathCR() {
    // The delay leaves time for the effect and sound before the level is resolved as lost.
    co_await engine::WaitForSeconds(deathDelay);
    if (GameManager* gm = gameManager.Get()) {
        gm->ResolveGame(false);
        // Undoes a look set during the level, such as the one a scene variant gives the player.
        gm->ChangePlayerAsset("default");
    }
}

}  // namespace game
