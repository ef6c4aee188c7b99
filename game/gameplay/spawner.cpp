/*
 * Creates objects picked by weight from a level-dependent list, in batches that grow over time.
 * GameManager's SetWillSpawn event reaches ToggleSpawn, which starts the spawn loop, or stops it
 * and clears what was created. The loop calls SpawnObject for each object of a batch; SpawnObject
 * asks RandomizeSpawn for an entry and records the instance in spawnedObjects. Update separately
 * counts time and calls UpscaleProgression, whose currLevel and currSpawnCount steer the entries
 * and batch size the loop uses next.
 */
#include "game/gameplay/spawner.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/core/core_hooks.h"
#include "game/core/game_manager.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/utilities.h"
#include "game/gameplay/collect_objective_controller.h"
#include "game/gameplay/game_scene_changer.h"
#include "game/gameplay/objective_controller.h"
#include "game/gameplay/visual_objective_controller.h"

namespace game {
namespace {

const char* SpawnTypeName(SpawnType type) {
    switch (type) {
        case SpawnType::Collect:
            return "Collect";
        case SpawnType::VisualMatch:
            return "VisualMatch";
        case SpawnType::None:
            return "None";
    }
    return "?";
}

}  // namespace

void Spawner::Register(engine::Registry& r) {
    CoreHooks::Get().clearSpawned = [](Spawner& spawner) { spawner.RemoveAllSpawned(); };
    engine::RegisterEnum<SpawnType>(r, "SpawnType",
                                    {{"Collect", SpawnType::Collect},
                                     {"VisualMatch", SpawnType::VisualMatch},
                                     {"None", SpawnType::None}});
    engine::RegisterRecord<SpawnInfo>(r, "SpawnInfo")
        .Field("sceneVariant", &SpawnInfo::sceneVariant)
        .Field("batch", &SpawnInfo::batch)
        .Field("weight", &SpawnInfo::weight)
        .Field("isPositive", &SpawnInfo::isPositive)
        .Field("prefab", &SpawnInfo::prefab);
    engine::RegisterComponent<Spawner>(r, "Spawner")
        .Field("spawnList", &Spawner::spawnList)
        .Field("gameSceneChanger", &Spawner::gameSceneChanger)
        .Field("bonusDisplay", &Spawner::bonusDisplay)
        .Field("parent", &Spawner::parent)
        .Field("spawnType", &Spawner::spawnType)
        .Field("spawnCooldown", &Spawner::spawnCooldown)
        .Field("heightOffset", &Spawner::heightOffset)
        .Field("edgeMargin", &Spawner::edgeMargin)
        .Field("minSpawnCount", &Spawner::minSpawnCount)
        .Field("maxSpawnCount", &Spawner::maxSpawnCount)
        .Field("batchDelayRange", &Spawner::batchDelayRange)
        .Field("progressionTime", &Spawner::progressionTime)
        .Field("maxSpawnLevel", &Spawner::maxSpawnLevel);
}

void Spawner::OnEnable() {
    GameManager* gm = gameManager.Get();
    if (!gm) return;
    Listen(gm->SetWillSpawn, [this](bool spawn) { ToggleSpawn(spawn); });
    gm->SetSpawner(this);  // the last spawner enabled is the registered one
}

// Only visual matching needs the list of variants: each distinct one named by a template is kept
// once, in spawnList order, for switchers to draw from.
void Spawner::Start() {
    currSpawnCount = minSpawnCount;
    if (spawnType != SpawnType::VisualMatch) return;
    for (const SpawnInfo& entry : spawnList) {
        const std::string variant = VisualObjectiveController::TemplateVariant(entry.prefab);
        if (!variant.empty() &&
            std::find(variants.begin(), variants.end(), variant) == variants.end())
            variants.push_back(variant);
    }
}

int Spawner::SpawnedCount() const {
    return static_cast<int>(std::count_if(spawnedObjects.begin(), spawnedObjects.end(),
                                          [](const auto& ref) { return ref.Get() != nullptr; }));
}

// Switching off through the game manager takes this path, so objects already created are removed
// too.
void Spawner::ToggleSpawn(bool newVal) {
    ToggleSpawn(newVal, true);
}

void Spawner::ToggleSpawn(bool newVal, bool willRemoveAll) {
    willSpawn = newVal;
    if (newVal) {
        StartSpawn();
        return;
    }
    StopSpawning();
    if (willRemoveAll) RemoveAllSpawned();
}

void Spawner::StopSpawning() {
    StopAllRoutines();  // the spawn loop and a bonus banner in progress
    // The stopped loop can't reset its own id, so it is cleared here; otherwise StartSpawn would
    // try to stop a routine that is gone.
    spawnLoop_ = 0;
}

void Spawner::StartSpawn() {
    std::stable_sort(spawnList.begin(), spawnList.end(),
                     [](const SpawnInfo& a, const SpawnInfo& b) { return a.weight < b.weight; });
    // The loop leaves after a batch when this is false, so a direct StartSpawn call must set it as
    // well.
    willSpawn = true;
    // One loop per spawner: a restart replaces it, so a scene changer that restarts the
    // current variant's spawner at every switch does not add loops.
    if (spawnLoop_ != 0) StopRoutine(spawnLoop_);
    spawnLoop_ = StartRoutine(SpawnLoopCR());
}

// Waits one cooldown, then runs batches with a random pause before each object. With 3 objects, a
// batchDelayRange of 0.2 and a cooldown of 1, a batch takes at most about 0.6 seconds and the next
// begins 1 second later. currSpawnCount is read at each pass, so a change during a batch already
// affects it.
engine::Routine Spawner::SpawnLoopCR() {
    co_await engine::WaitForSeconds(spawnCooldown);
    while (true) {
        for (int i = 0; i < currSpawnCount; ++i) {
            co_await engine::WaitForSeconds(engine::Random::Global().Range(0.0f, batchDelayRange));
            SpawnObject();
        }
        if (!willSpawn) break;
        co_await engine::WaitForSeconds(spawnCooldown);
    }
    spawnLoop_ = 0;
}

void Spawner::Update() {
    if (!willSpawn) return;
    currProgressiontime += engine::GetTime().deltaTime;
    if (currProgressiontime >= progressionTime) {
        UpscaleProgression(1);
        currProgressiontime = 0;
    }
}

// Moves the level on and derives the batch size from it. From level 0 with maxSpawnLevel 10 and a
// rate of 1, the tenth step reaches 10, turns into level -1, shows the banner and sets the batch
// to its maximum; the eleventh returns to level 0 with one object per batch.
void Spawner::UpscaleProgression(int rate) {
    currSpawnCount = std::min(currSpawnCount + rate, maxSpawnCount);
    currLevel += rate;
    if (currLevel >= maxSpawnLevel) {
        currLevel = -1;
        StartRoutine(BonusDisplayCR());
    }
    if (currLevel < 0) {
        currSpawnCount = maxSpawnCount;
    } else if (currLevel == 0) {
        currSpawnCount = 1;
    }
}

engine::Routine Spawner::BonusDisplayCR() {
    if (engine::SceneObject* banner = bonusDisplay.Get()) banner->SetActive(true);
    co_await engine::WaitForSeconds(progressionTime);
    if (engine::SceneObject* banner = bonusDisplay.Get()) banner->SetActive(false);
}

const SpawnInfo* Spawner::RandomizeSpawn() const {
    const GameSceneChanger* changer = gameSceneChanger.Get();
    const std::string currVariant = changer ? changer->CurrSceneVariant() : "";
    std::vector<const SpawnInfo*> eligible;
    int sum = 0;
    for (const SpawnInfo& entry : spawnList) {
        // Level 2 admits batch 2 and everything below it; level -1 admits only batches of -1 or
        // lower.
        if (entry.batch > currLevel) continue;
        // Entries without a variant pass in any scene, and without a scene changer the variant
        // isn't checked.
        if (changer && !entry.sceneVariant.empty() && entry.sceneVariant != currVariant) continue;
        eligible.push_back(&entry);
        sum += entry.weight;
    }
    // Nothing eligible, or only zero weights, leaves no range to draw from.
    if (sum <= 0) return nullptr;
    int r = engine::Random::Global().Range(0, sum);
    // Each entry owns a stretch as long as its weight. With weights 1, 3 and 6, a draw of 5 skips
    // the first (4 left) and the second (1 left) and takes the third, since 1 is below 6.
    for (const SpawnInfo* entry : eligible) {
        if (r < entry->weight) return entry;
        r -= entry->weight;
    }
    return nullptr;
}

void Spawner::SpawnObject() {
    const glm::ivec2 screen = engine::Engine::Current().ScreenSize();
    const float top = Utilities::GetScreenToWorld({0.0f, static_cast<float>(screen.y)}).y;
    float left = Utilities::GetScreenToWorld({0.0f, 0.0f}).x;
    float right = Utilities::GetScreenToWorld({static_cast<float>(screen.x), 0.0f}).x;
    // A margin wider than half the screen leaves the middle.
    const float margin = std::clamp(edgeMargin, 0.0f, std::max(0.0f, (right - left) / 2));
    left += margin;
    right -= margin;
    const glm::vec3 position{engine::Random::Global().Range(left, right), top + heightOffset, 0.0f};

    const SpawnInfo* entry = RandomizeSpawn();
    if (!entry) return;
    if (!entry->prefab) {
        engine::Log::Error("Missing prefab in spawn info!");
        return;
    }
    engine::SceneObject* holder = parent.Get() ? parent.Get() : &GetObject();
    engine::SceneObject* instance =
        engine::Engine::Current().Instantiate(entry->prefab, holder, position);
    if (!instance) return;
    if (auto* objective = instance->GetComponent<ObjectiveController>()) {
        // A visual switcher picks its variant from its spawner's list, so it has to be told the
        // spawner before its start logic runs.
        objective->SetSpawner(this);
        objective->LevelUp(currLevel);
    }
    if (spawnType == SpawnType::Collect) {
        auto* collect = instance->GetComponent<CollectObjectiveController>();
        if (!collect) {
            engine::Log::Error(
                "No controller found for {0} type. Make sure you are using the right prefab!",
                SpawnTypeName(spawnType));
            return;
        }
        collect->SetIsPositive(entry->isPositive);
    }
    spawnedObjects.emplace_back(instance);
}

void Spawner::RemoveAllSpawned() {
    // Copy: each destruction calls back into RemoveSpawned.
    const auto spawned = spawnedObjects;
    for (const auto& ref : spawned) {
        if (engine::SceneObject* object = ref.Get()) engine::Destroy(object);
    }
}

void Spawner::RemoveSpawned(engine::SceneObject* object) {
    // Also drops references whose object is already gone, so the list doesn't keep stale entries.
    std::erase_if(spawnedObjects,
                  [object](const auto& ref) { return !ref || ref.Get() == object; });
}

}  // namespace game
