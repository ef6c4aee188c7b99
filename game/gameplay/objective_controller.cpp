/*
 * Moves, times out and resolves one object that streams past the player. Start notes the starting
 * position and the model's placement and begins the lifespan timer, and each physics step then
 * runs Step. Triggers and collisions both lead to OnContactBegin, which applies the kind's effect,
 * vibrates the device and destroys the object. Whether it was hit or timed out, OnDestroy shows
 * the death effect and takes it off the spawners' lists. PayOut and HurtPlayer are the good and
 * harmful outcomes a kind can apply.
 */
#include "game/gameplay/objective_controller.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/player_asset_data.h"
#include "game/foundations/utilities.h"
#include "game/gameplay/game_scene_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/objective_fields.h"
#include "game/gameplay/particle_handler.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/player_model_controller.h"
#include "game/gameplay/score_manager.h"
#include "game/gameplay/spawner.h"

namespace game {
namespace {

constexpr const char* kPlayerTag = "Player";

template <class T>
T* OnObjectOrChildren(engine::SceneObject& object) {
    if (T* found = object.GetComponent<T>()) return found;
    return object.GetComponentInChildren<T>();
}

}  // namespace

void ObjectiveController::Register(engine::Registry& r) {
    engine::RegisterEnum<ObjectiveMoveType>(
        r, "ObjectiveMoveType",
        {{"Straight", ObjectiveMoveType::Straight}, {"Slalom", ObjectiveMoveType::Slalom}});
    auto b = engine::RegisterComponent<ObjectiveController>(r, "ObjectiveController");
    ObjectiveFields(b);
}

void ObjectiveController::SetSpawner(Spawner* newSpawner) {
    spawner = newSpawner;
}

// Returns the reference itself, not the object, so that SetDisplay can put a new model into
// whichever slot is in use. Without a game manager the mesh is chosen.
engine::Ref<engine::SceneObject>& ObjectiveController::CurrActiveModel() {
    const GameManager* gm = gameManager.Get();
    return gm && gm->Use2D() ? sprite : mesh;
}

void ObjectiveController::Start() {
    ObjectiveStart();
}

void ObjectiveController::ObjectiveStart() {
    startPos = GetTransform().Position();
    if (engine::SceneObject* model = CurrActiveModel().Get()) {
        const engine::Transform& t = model->GetTransform();
        defaultTransform = {t.Position(), t.Rotation(), t.LocalScale()};
    }
    // With a lifespan of zero or less no timer runs, and the object stays until something else
    // destroys it.
    if (lifeSpan > 0) StartRoutine(LifeSpanCR());
}

engine::Routine ObjectiveController::LifeSpanCR() {
    co_await engine::WaitForSeconds(lifeSpan);
    // A good one that got away ends the player's row of pickups.
    if (IsPositive()) {
        if (ScoreManager* score = scoreManager.Get()) score->BreakStreak();
    }
    engine::Destroy(&GetObject());
}

// Speed grows linearly with the level and the direction gives its sign: speed 4, scale 0.5, level
// 6 and direction -1 give -7.
float ObjectiveController::GetSpeed(std::string_view axis) const {
    const float lvl = static_cast<float>(level);
    if (axis == "x") return direction.x * (speed.x + speedScale.x * lvl);
    if (axis == "y") return direction.y * (speed.y + speedScale.y * lvl);
    if (axis == "z") return direction.z * (speed.z + speedScale.z * lvl);
    engine::Log::Error("Not valid input {0}! Returning 0", axis);
    return 0;
}

// The side tested follows the heading: moving left, a turn is due once x is below the turn point;
// moving right, once it is above. The comparisons are exact, so an x direction other than -1 or 1
// does not turn here.
bool ObjectiveController::ShouldChangeDir(float turnPoint) const {
    if (slalomRange <= 0) return false;
    const float x = GetTransform().Position().x;
    if (direction.x == -1.0f) return x < turnPoint;
    if (direction.x == 1.0f) return x > turnPoint;
    return false;
}

void ObjectiveController::Step(float dt) {
    engine::Transform& t = GetTransform();
    const glm::vec3 p = t.Position();
    if (moveType == ObjectiveMoveType::Slalom) {
        // The turn point lies on the side being headed for: a start at 2 with a range of 3 gives 5
        // going right and -1 going left. Flipping the direction therefore moves it to the other
        // side. Without a range only the screen bounds cause a turn.
        const float turnPoint = slalomRange > 0 ? startPos.x + slalomRange * direction.x : 0.0f;
        if (!Utilities::InScreenBounds(p, "x") || ShouldChangeDir(turnPoint))
            direction.x = -direction.x;
    }
    // Slow time reaches every objective through the level's own controller (none: full speed).
    const GameSceneController* level = GameSceneController::FindInstance();
    const float pace = level ? level->FallSpeedFactor() : 1.0f;
    // GetSpeed reads the direction after any flip above, so a turn takes effect in this same step.
    // At a pace of 0.5, a speed of 8 over 0.02 seconds moves the object 0.08 units.
    t.SetPosition(p + dt * pace * glm::vec3(GetSpeed("x"), GetSpeed("y"), GetSpeed("z")));
    // The spin is in degrees per second: 300 over 0.02 seconds turns 6 degrees. Multiplying on the
    // right turns the object about its own axes, and slow time does not affect it.
    t.SetLocalRotation(t.LocalRotation() * glm::quat(glm::radians(rotationSpeed * dt)));
}

void ObjectiveController::FixedUpdate() {
    Step(engine::GetTime().fixedDeltaTime);
}

void ObjectiveController::OnTriggerEnter(engine::Collider& other) {
    OnContactBegin(other.GetObject());
}

void ObjectiveController::OnCollisionEnter(const engine::Collision& collision) {
    OnContactBegin(collision.GetObject());
}

void ObjectiveController::OnContactBegin(engine::SceneObject& other) {
    // One contact per objective: it is already on its way out after the first.
    if (!other.CompareTag(kPlayerTag) || GetObject().IsDestroyPending()) return;
    // A death stands: the hidden player touches nothing until a continue brings it back.
    if (const auto* health = OnObjectOrChildren<HealthController>(other);
        health && health->IsDead())
        return;
    OnPlayerCollide(other);
    if (GameManager* gm = gameManager.Get()) gm->VibrateDevice();
    engine::Destroy(&GetObject());
}

// Stores the player's parts for the kind's effect. HurtPlayer reads playerController, so an
// override that hurts the player has to call this first. Either reference is empty if the player
// lacks that part.
void ObjectiveController::OnPlayerCollide(engine::SceneObject& player) {
    playerController = OnObjectOrChildren<PlayerController>(player);
    modelController = OnObjectOrChildren<PlayerModelController>(player);
    PlaySound(destroySFXId);
}

void ObjectiveController::PlaySound(const std::string& id) {
    if (id.empty()) return;
    if (AudioManager* audio = audioManager.Get()) audio->PlayAudio(id);
}

void ObjectiveController::HurtPlayer() {
    if (PlayerController* controller = playerController.Get())
        controller->TakeDamage(static_cast<float>(damage));
    // The row ends even when no player controller was found to take the damage.
    if (ScoreManager* score = scoreManager.Get()) score->BreakStreak();
}

void ObjectiveController::PayOut() const {
    if (ScoreManager* score = scoreManager.Get()) {
        score->AddToStreak();
        score->AddScore(scoreVal);
        // The popup shows the value times the multiplier: 10 at a multiplier of 2 shows +20.
        ShowScorePopup(score->scoreMult * static_cast<float>(scoreVal));
    }
    if (CurrencyManager* currency = currencyManager.Get())
        currency->UpdateCurrency(currencyType, currencyVal);
}

void ObjectiveController::ShowScorePopup(float gained) const {
    if (!scorePopup || gained <= 0) return;
    engine::SceneObject* popup = engine::Engine::Current().Instantiate(
        scorePopup, GetObject().Parent(), GetTransform().Position());
    if (!popup) return;
    // The cast drops the fraction, so a gain of 12.5 shows as +12.
    if (auto* text = popup->GetComponent<engine::Text>())
        text->SetText(fmt::format("+{}", static_cast<int>(gained)));
}

void ObjectiveController::SetDisplay(const PlayerAssetData& newObject) {
    engine::Ref<engine::SceneObject>& model = CurrActiveModel();
    engine::SceneObject* old = model.Get();
    // Checked before the old model is destroyed, so a skin without a prefab leaves the current
    // look in place.
    if (!old || !newObject.PrefabReference()) return;
    engine::Destroy(old);
    engine::SceneObject* fresh =
        engine::Engine::Current().Instantiate(newObject.PrefabReference(), &GetObject());
    if (!fresh) return;
    model = fresh;
    // The placement noted at start replaces whatever the new prefab brought with it.
    fresh->GetTransform().SetPosition(defaultTransform.position);
    fresh->GetTransform().SetRotation(defaultTransform.rotation);
    fresh->GetTransform().SetLocalScale(defaultTransform.localScale);
    // The new look must not move on its own.
    if (engine::SceneObject* m = mesh.Get()) {
        if (auto* body = m->GetComponentInChildren<engine::Rigidbody>(true)) engine::Destroy(body);
    }
}

void ObjectiveController::OnDestroy() {
    // During shutdown no effect is spawned and no spawner is told.
    if (GameManager::IsShuttingDown()) return;
    if (deathEffect) {
        engine::SceneObject* model = CurrActiveModel().Get();
        // The model may already be gone, in which case the effect appears at the object's own
        // position.
        const glm::vec3 at = model ? model->GetTransform().Position() : GetTransform().Position();
        SpawnParticleEffect(deathEffect, at, deathScale);
    }
    // Its own spawner lists it, and the registered one may be another.
    Spawner* own = spawner.Get();
    if (own) own->RemoveSpawned(&GetObject());
    GameManager* gm = gameManager.Get();
    // The comparison keeps a spawner that is both its own and the registered one from being told
    // twice.
    if (Spawner* registered = gm ? gm->CurrentSpawner() : nullptr; registered && registered != own)
        registered->RemoveSpawned(&GetObject());
}

}  // namespace game
