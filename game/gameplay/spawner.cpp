#include "game/gameplay/spawner.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/reflect.h"
#include "game/core/game_manager.h"

namespace game {

void Spawner::RemoveAllSpawned() {
    // Copy: each destruction may call back into RemoveSpawned.
    const auto spawned = spawnedObjects;
    for (const auto& ref : spawned) {
        if (engine::SceneObject* object = ref.Get()) engine::Destroy(object);
    }
}

void Spawner::RemoveSpawned(engine::SceneObject* object) {
    std::erase_if(spawnedObjects, [object](const auto& ref) { return ref.Get() == object; });
}

void Spawner::OnEnable() {
    if (GameManager* gm = GameManager::Instance()) gm->spawner = this;
}

void Spawner::Register(engine::Registry& r) {
    engine::RegisterComponent<Spawner>(r, "Spawner");
}

}  // namespace game
