#pragma once
// Creates the objectives above the top of the screen in small weighted batches. A spawn
// level rises every progression interval and unlocks entries; after the highest level comes
// a bonus phase with its own entries and a banner. Spawning is switched on and off through
// the game manager.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class GameSceneChanger;

enum class SpawnType : int32_t { Collect = 0, VisualMatch = 1, None = 2 };

/// One candidate of a spawn list.
struct SpawnInfo {
    std::string sceneVariant;  ///< only during this scene variant; empty = any
    int batch = 0;             ///< lowest spawn level; negative = the bonus phase
    int weight = 0;
    bool isPositive = false;
    engine::Prefab prefab;
};

class Spawner : public engine::Component {
public:
    std::vector<SpawnInfo> spawnList;
    /// Objects created and not yet removed; a destroyed object reads as empty.
    std::vector<engine::Ref<engine::SceneObject>> spawnedObjects;
    engine::Ref<GameSceneChanger> gameSceneChanger;
    engine::Ref<engine::SceneObject> bonusDisplay;
    engine::Ref<engine::SceneObject> parent;
    SpawnType spawnType = SpawnType::Collect;
    float spawnCooldown = 1.0f;
    float heightOffset = 5.0f;
    /// World units kept clear at each side of the screen for an object's centre (0: the whole
    /// width), so an object appears whole.
    float edgeMargin = 0.0f;
    int minSpawnCount = 1;
    int maxSpawnCount = 3;
    float batchDelayRange = 0.2f;
    float progressionTime = 30.0f;
    int maxSpawnLevel = 10;
    bool willSpawn = false;
    int currSpawnCount = 1;
    int currLevel = 0;
    float currProgressiontime = 0;
    ManagerRef<GameManager> gameManager;
    std::vector<std::string> variants;

    static void Register(engine::Registry& r);

    const std::vector<std::string>& Variants() const { return variants; }
    /// Objects still in play.
    int SpawnedCount() const;

    void ToggleSpawn(bool newVal);
    void ToggleSpawn(bool newVal, bool willRemoveAll);
    /// Starts spawning; on a running spawner it restarts the one spawn loop.
    void StartSpawn();
    void RemoveAllSpawned();
    void RemoveSpawned(engine::SceneObject* object);
    void UpscaleProgression(int rate);
    /// The weighted choice among the entries eligible now, or nullptr.
    const SpawnInfo* RandomizeSpawn() const;
    void SpawnObject();

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine SpawnLoopCR();
    engine::Routine BonusDisplayCR();
    void StopSpawning();

    engine::RoutineId spawnLoop_ = 0;
};

}  // namespace game
