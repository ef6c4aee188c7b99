#pragma once
// Base of the things that stream past the player: each moves itself every physics step
// (straight or in a slalom), spins, ends on its own after a lifespan, and on contact with the
// player applies its effect and destroys itself with a sound, a vibration and an effect.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "engine/physics/physics.h"
#include "game/economy/currency_type.h"
#include "game/foundations/base_manager.h"

namespace game {

class AudioManager;
class CurrencyManager;
class GameManager;
class PlayerAssetData;
class ScoreManager;
class PlayerController;
class PlayerModelController;
class Spawner;

enum class ObjectiveMoveType : int32_t { Straight = 0, Slalom = 1 };

/// Placement of a model, kept to place its replacement the same way.
struct ModelPlacement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 localScale{1.0f};
};

class ObjectiveController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> sprite;
    engine::Ref<engine::SceneObject> mesh;
    ModelPlacement defaultTransform;
    glm::vec3 speed{0.0f};
    glm::vec3 speedScale{0.0f};
    glm::vec3 minSpeed{0.0f};
    glm::vec3 maxSpeed{200.0f};
    glm::vec3 direction{0.0f};
    ObjectiveMoveType moveType = ObjectiveMoveType::Straight;
    float slalomRange = 0;
    glm::vec3 rotationSpeed{0, 0, 300};
    CurrencyType currencyType = CurrencyType::coins;
    int currencyVal = 1;
    int scoreVal = 0;
    int damage = 1;
    engine::Prefab deathEffect;
    glm::vec3 deathScale{1.0f};
    std::string destroySFXId = "poof";
    float lifeSpan = 4.0f;
    /// A rising "+N" shown where a good one was collected (a world text that floats away).
    engine::Prefab scorePopup;
    engine::Ref<PlayerController> playerController;
    engine::Ref<PlayerModelController> modelController;
    engine::Ref<Spawner> spawner;
    glm::vec3 startPos{0.0f};
    int level = 0;

    static void Register(engine::Registry& r);

    /// The model in use: the sprite in the 2D look, else the mesh.
    engine::Ref<engine::SceneObject>& CurrActiveModel();
    void SetSpawner(Spawner* newSpawner);
    void LevelUp(int newLevel) { level = newLevel < 0 ? 0 : newLevel; }
    /// Units per second along "x", "y" or "z" at this objective's level.
    float GetSpeed(std::string_view axis) const;
    /// Replaces the active model with a new instance of the skin's look.
    virtual void SetDisplay(const PlayerAssetData& newObject);
    /// What a good objective pays: score first (which may end the level), then currency.
    void PayOut() const;
    /// What a harmful contact does: damage to the player, and the row of pickups ends.
    void HurtPlayer();
    bool IsPositive() const { return Positive(); }

    /// One physics step of `dt` seconds (what FixedUpdate runs).
    void Step(float dt);

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDestroy() override;

protected:
    /// Runs when the component starts; the kinds extend it.
    virtual void ObjectiveStart();
    /// The kind's effect on the player; the base finds the player's parts and plays the sound.
    virtual void OnPlayerCollide(engine::SceneObject& player);
    /// Whether this objective is a good one for the player (read by bots and effects).
    virtual bool Positive() const { return false; }
    void PlaySound(const std::string& id);

    // Mutable: the lookups are cached by const queries too.
    mutable ManagerRef<GameManager> gameManager;
    mutable ManagerRef<ScoreManager> scoreManager;
    ManagerRef<AudioManager> audioManager;
    mutable ManagerRef<CurrencyManager> currencyManager;

private:
    void OnContactBegin(engine::SceneObject& other);
    void ShowScorePopup(float gained) const;
    bool ShouldChangeDir(float turnPoint) const;
    engine::Routine LifeSpanCR();
};

}  // namespace game
