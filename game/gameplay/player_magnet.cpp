/*
 * Draws positive objectives towards this object for a limited time. Start gathers the spawners,
 * Activate sets timeLeft, and each physics step walks the spawners' objects, lets Pull move those
 * that qualify, then counts the time down. The display is refreshed at the start, on activation
 * and on running out.
 */
#include "game/gameplay/player_magnet.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/gameplay/objective_controller.h"
#include "game/gameplay/spawner.h"

namespace game {

void PlayerMagnet::Register(engine::Registry& r) {
    engine::RegisterComponent<PlayerMagnet>(r, "PlayerMagnet")
        .Field("radius", &PlayerMagnet::radius)
        .Field("pullSpeed", &PlayerMagnet::pullSpeed)
        .Field("display", &PlayerMagnet::display);
}

void PlayerMagnet::Start() {
    // The level's spawners own every objective there is; they live as long as the level.
    for (Spawner* spawner : engine::Engine::Current().FindObjectsOfType<Spawner>())
        spawners_.emplace_back(spawner);
    RefreshDisplay();
}

void PlayerMagnet::Activate(float duration) {
    timeLeft = std::max(timeLeft, duration);
    RefreshDisplay();
}

void PlayerMagnet::FixedUpdate() {
    Step(engine::GetTime().fixedDeltaTime);
}

void PlayerMagnet::Step(float dt) {
    if (!IsActive()) return;
    for (const engine::Ref<Spawner>& spawner : spawners_) {
        if (Spawner* s = spawner.Get()) {
            for (const auto& spawned : s->spawnedObjects) {
                if (engine::SceneObject* objective = spawned.Get()) Pull(*objective, dt);
            }
        }
    }
    // Counted down after the pulls, so the step that uses up the time still pulls in full.
    timeLeft = std::max(0.0f, timeLeft - dt);
    if (!IsActive()) RefreshDisplay();
}

void PlayerMagnet::Pull(engine::SceneObject& objective, float dt) const {
    const auto* controller = objective.GetComponent<ObjectiveController>();
    if (!controller || objective.IsDestroyPending() || !controller->IsPositive()) return;
    engine::Transform& t = objective.GetTransform();
    const glm::vec3 toPlayer = GetTransform().Position() - t.Position();
    // Distance is measured in x and y only, and the pull leaves z unchanged.
    const float distance = glm::length(glm::vec2(toPlayer));
    // The zero check also guards the division by distance below.
    if (distance > radius || distance <= 0) return;
    // Capped so an objective never overshoots: at speed 9 and dt 0.02 the step is 0.18, but one
    // 0.1 away moves just 0.1.
    const float step = std::min(distance, pullSpeed * dt);
    t.SetPosition(t.Position() + glm::vec3(glm::vec2(toPlayer) / distance * step, 0.0f));
}

void PlayerMagnet::RefreshDisplay() {
    if (engine::SceneObject* field = display.Get()) field->SetActive(IsActive());
}

}  // namespace game
