#include "game/gameplay/health_controller.h"

#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/reflect.h"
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
        .Field("deathSoundId", &HealthController::deathSoundId);
}

void HealthController::OnEnable() {
    gameManager = GameManager::Instance();
    if (LevelManager* levels = LevelManager::Instance())
        continueToken_ = levels->OnContinue.Subscribe([this] { ResetHp(); }, LifeToken());
}

void HealthController::OnDisable() {
    if (LevelManager::IsShuttingDown()) return;
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnContinue.Unsubscribe(continueToken_);
}

void HealthController::ResourceStart() {
    currVal = maxVal;
    ResourceController::ResourceStart();
}

void HealthController::TakeDamage(float dmg) {
    if (isDead_) return;
    const bool wasAlive = currVal > 0;
    SetCurrVal(currVal - dmg);
    RefreshDisplay();
    OnHealthChanged.Raise(dmg);
    // Only the passage to zero is a death; a player already at zero (a maximum of 0) is not
    // killed again by every later touch.
    if (currVal <= 0 && wasAlive) DeathSequence();
}

void HealthController::ResetHp() {
    isDead_ = false;
    TakeDamage(-maxVal);
}

void HealthController::SetNewDeathEffect(const engine::Prefab& deathPrefab) {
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
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudio(deathSoundId);
    StartRoutine(ReportDeathCR());
}

engine::Routine HealthController::ReportDeathCR() {
    co_await engine::WaitForSeconds(deathDelay);
    if (GameManager* gm = gameManager.Get()) {
        gm->ResolveGame(false);
        gm->SetNewPlayerAsset.Raise("default");
    }
}

}  // namespace game
