// Scene objects: deferred destroy, checkable references, templates, hierarchy.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"
#include "tests/unit/engine/recorder.h"

using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

// Destroys a target from its Update; counts its own updates.
class Destroyer : public engine::Component {
public:
    // A Ref rather than a raw pointer: once the object is gone Get() gives null, so later updates
    // skip the destroy.
    engine::Ref<engine::SceneObject> target;
    bool spawnInUpdate = false;
    engine::Prefab prefab;
    void Update() override {
        if (engine::SceneObject* t = target.Get()) {
            engine::Destroy(t);
            // Read again in the same Update, straight after the Destroy call, to show that the
            // removal is only queued and the object can still be reached.
            sawTargetAfterDestroy = target.Get() != nullptr;
        }
        if (spawnInUpdate) {
            // The new object becomes a child of this component's own object, and the vector is its
            // world position, not an offset from the parent.
            spawned = engine::Engine::Current().Instantiate(prefab, &GetObject(), {1, 2, 0});
            // Spawns once: left set, the flag would add another object on each later step and
            // point spawned at the newest one.
            spawnInUpdate = false;
        }
    }
    bool sawTargetAfterDestroy = false;
    engine::Ref<engine::SceneObject> spawned;
};

struct ObjectsTest : ::testing::Test {
    TestWorld world;
    engine::Scene* scene = nullptr;
    void SetUp() override {
        testing_support::RegisterRecorder(world.GetEngine().GetRegistry());
        world.AddPrefab("Bullet", R"({ "name": "Bullet", "position": [0, 0, 5],
            "components": [ { "type": "Recorder" } ],
            "children": [ { "name": "Trail", "position": [0, -1, 0] } ] })");
        world.AddScene(
            "S", R"({ "objects": [ { "name": "Gun", "position": [10, 0, 0] }, { "name": "Target",
            "components": [ { "type": "Recorder", "label": "T" } ] } ] })");
        scene = &world.LoadScene("S");
    }
};

TEST_F(ObjectsTest, DestroyDuringUpdateTakesEffectAtTheEndOfTheFrame) {
    auto* d = scene->Find("Gun")->AddComponent<Destroyer>();
    // Both refs are taken before the step, since afterwards Find gives null for Target and there
    // would be nothing to take them from.
    engine::Ref<Recorder> recorder = scene->Find("Target")->GetComponent<Recorder>();
    d->target = scene->Find("Target");
    world.Step();
    EXPECT_TRUE(d->sawTargetAfterDestroy) << "still there during the frame";
    EXPECT_FALSE(d->target) << "empty after the frame";
    EXPECT_FALSE(recorder) << "refs to its components are empty too";
    EXPECT_EQ(scene->Find("Target"), nullptr);
}

TEST_F(ObjectsTest, DelayedDestroyWaitsScaledTime) {
    engine::Ref<engine::SceneObject> target = scene->Find("Target");
    world.GetEngine().Destroy(target.Get(), 0.5f);
    // A step is 1/60 s, so 29 steps make about 0.483 s, short of the 0.5 s delay, and the next one
    // reaches it.
    world.Step(29);
    EXPECT_TRUE(target);
    world.Step(1);
    EXPECT_FALSE(target);
}

TEST_F(ObjectsTest, InstantiatePlacesATemplateUnderAParentAtAWorldPosition) {
    auto* d = scene->Find("Gun")->AddComponent<Destroyer>();
    d->prefab = world.GetEngine().Content().GetPrefab("Bullet");
    d->spawnInUpdate = true;
    world.Step();
    engine::SceneObject* bullet = d->spawned.Get();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->Parent(), scene->Find("Gun"));
    // The given position replaces the template's own [0, 0, 5] whole, z included.
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(bullet->GetTransform().Position(), glm::vec3(1, 2, 0), 1e-5f)));
    // Gun stands at x = 10, so world x = 1 becomes 1 - 10 = -9 in its space.
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(bullet->GetTransform().LocalPosition(), glm::vec3(-9, 2, 0), 1e-5f)));
    // Trail keeps its local [0, -1, 0], which puts it at 2 - 1 = 1 in world y.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(bullet->Find("Trail")->GetTransform().Position(),
                                           glm::vec3(1, 1, 0), 1e-5f)));
    auto* recorder = bullet->GetComponent<Recorder>();
    ASSERT_NE(recorder, nullptr);
    world.Step();
    EXPECT_EQ(recorder->updates, 1) << "started and updated from the frame after it was created";
}

TEST_F(ObjectsTest, ReparentingKeepsTheWorldPositionAndPropagatesActivity) {
    engine::SceneObject* gun = scene->Find("Gun");
    engine::SceneObject* target = scene->Find("Target");
    target->GetTransform().SetPosition({3, 4, 0});
    target->SetParent(gun);
    EXPECT_EQ(scene->Find("Gun/Target"), target);
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(target->GetTransform().Position(), glm::vec3(3, 4, 0), 1e-5f)));
    gun->SetActive(false);
    // Only Gun was switched off; its child counts as inactive through the parent.
    EXPECT_FALSE(target->GetComponent<Recorder>()->IsActiveAndEnabled());
    gun->SetParent(target);  // a cycle is refused
    // Target already hangs under Gun, so the call changes nothing and Gun stays a root object.
    EXPECT_EQ(gun->Parent(), nullptr);
}

}  // namespace
