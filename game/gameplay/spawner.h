#pragma once
// The spawner's bookkeeping of what it created, so a level's end can clear it.
#include <vector>

#include "engine/component.h"

namespace engine {
class Registry;
}

namespace game {

class Spawner : public engine::Component {
public:
    /// Objects created and not yet removed; a destroyed object reads as empty.
    std::vector<engine::Ref<engine::SceneObject>> spawnedObjects;

    /// Destroys every object still in the list.
    void RemoveAllSpawned();
    void RemoveSpawned(engine::SceneObject* object);

    /// Registers with the game manager while enabled.
    void OnEnable() override;

    static void Register(engine::Registry& r);
};

}  // namespace game
