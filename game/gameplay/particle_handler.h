#pragma once
// A one-shot effect's handler: sets the effect's scale and removes it once it has played.
#include <glm/glm.hpp>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class ParticleHandler : public engine::Component {
public:
    static void Register(engine::Registry& r);

    void Initialize(float time, glm::vec3 newScale);
};

/// Creates `effect` at a world position with no rotation, with a handler that scales it and
/// removes it 0.05 s after its particle system has played. The new object, or nullptr.
engine::SceneObject* SpawnParticleEffect(const engine::Prefab& effect, glm::vec3 position,
                                         glm::vec3 scale);

}  // namespace game
