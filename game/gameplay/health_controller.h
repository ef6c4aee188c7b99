#pragma once
// The player's health. Damage lowers it; the passage to zero runs the death sequence once
// (effect, sound, player frozen and hidden) and reports the level lost after a delay. A
// continue restores full health.
#include <glm/glm.hpp>
#include <string>

#include "engine/content/prefab.h"
#include "engine/core/event.h"
#include "game/foundations/base_manager.h"
#include "game/gameplay/input_command.h"
#include "game/gameplay/resource_controller.h"

namespace game {

class AudioManager;
class GameManager;
class LevelManager;

class HealthController : public ResourceController, public IDamageable {
public:
    engine::Prefab deathEffect;
    glm::vec3 deathScale{1.0f};
    float deathDelay = 1.0f;
    std::string deathSoundId;
    ManagerRef<GameManager> gameManager;
    engine::Ref<engine::SceneObject> shieldDisplay;  ///< shown while a shield is up
    std::string shieldSoundId;                       ///< played when the shield takes a hit

    /// Raised after every change of health with the amount taken (negative: healed), for the
    /// damage feedback.
    engine::Event<HealthController, float> OnHealthChanged;

    static void Register(engine::Registry& r);

    bool IsDead() const { return isDead_; }
    /// Ignored while dead: the hidden player may still touch harmful things until a continue.
    /// A shield charge takes a harmful hit in place of the health.
    void TakeDamage(float dmg) override;
    int ShieldCharges() const { return shieldCharges_; }
    void AddShield(int charges);
    /// Back to full health, and alive again.
    void ResetHp();
    void SetNewDeathEffect(const engine::Prefab& deathPrefab);

    void OnEnable() override;

protected:
    void ResourceStart() override;

private:
    void DeathSequence();
    void RefreshShield();
    engine::Routine ReportDeathCR();

    bool isDead_ = false;
    int shieldCharges_ = 0;
    ManagerRef<LevelManager> levelManager;
    ManagerRef<AudioManager> audioManager;
};

}  // namespace game
