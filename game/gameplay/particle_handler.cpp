/*
 * Spawns one-shot effects that clean up after themselves: the free function instantiates the
 * prefab and attaches a handler, which applies the scale and schedules the object's removal from
 * the particle system's duration.
 */
#include "game/gameplay/particle_handler.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/particles.h"

namespace game {
namespace {

// Seconds added to the particle duration: an effect of 1.5 s is destroyed after 1.55 s.
constexpr float kEffectGrace = 0.05f;

}  // namespace

void ParticleHandler::Register(engine::Registry& r) {
    engine::RegisterComponent<ParticleHandler>(r, "ParticleHandler");
}

void ParticleHandler::Initialize(float time, glm::vec3 newScale) {
    GetTransform().SetLocalScale(newScale);
    engine::Destroy(&GetObject(), time);
}

engine::SceneObject* SpawnParticleEffect(const engine::Prefab& effect, glm::vec3 position,
                                         glm::vec3 scale) {
    engine::Engine& e = engine::Engine::Current();
    if (!effect || !e.Scenes().ActiveScene()) return nullptr;
    engine::SceneObject* instance = e.Instantiate(effect, nullptr, position);
    if (!instance) return nullptr;
    // glm takes w first, so this is the identity rotation; it replaces whatever rotation the
    // prefab carried.
    instance->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    auto* handler = instance->AddComponent<ParticleHandler>();
    if (auto* particles = instance->GetComponentInChildren<engine::ParticleSystem>())
        handler->Initialize(particles->Duration() + kEffectGrace, scale);
    return instance;
}

}  // namespace game
