// The engine calls a component only for the callbacks its type overrides, however the
// override is written, and still calls everything on a component of unknown type.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

// Each test component adds to a shared count under its class and callback name, and the tests
// compare those counts with the sizes of the engine's call lists. The fixture registers the types,
// loads a scene that uses them and steps once, so the lists are filled when a test begins. The map
// is static and outlives a test, so it has to be cleared before anything is measured.
std::map<std::string, int>& Heard() {
    static std::map<std::string, int> calls;
    return calls;
}

class UpdateOnly : public engine::Component {
public:
    void Update() override { ++Heard()["UpdateOnly.Update"]; }
};

// Overrides kept private, as many components write them.
class PrivateFixed : public engine::Component {
    void FixedUpdate() override { ++Heard()["PrivateFixed.FixedUpdate"]; }
    void OnApplicationFocus(bool) override { ++Heard()["PrivateFixed.Focus"]; }
};

// Calls made on a LateDerived are counted under this class's name, since the body that runs is
// this one.
class LateBase : public engine::Component {
public:
    void LateUpdate() override { ++Heard()["LateBase.LateUpdate"]; }
};
class LateDerived : public LateBase {};  // inherits the override from its base

// Awake is not part of the callback set, so this type has an empty set and joins none of the
// lists.
class Inert : public engine::Component {
public:
    void Awake() override { ++Heard()["Inert.Awake"]; }
};

// Made outside AddComponent and the registry: the engine cannot know what it overrides.
class Opaque : public engine::Component {
public:
    void FixedUpdate() override { ++Heard()["Opaque.FixedUpdate"]; }
    void Update() override { ++Heard()["Opaque.Update"]; }
    void LateUpdate() override { ++Heard()["Opaque.LateUpdate"]; }
};

static_assert(engine::CallbacksOf<Inert>() == 0);
// Checked at compile time: the set has one bit for each overridden callback, and a private
// override must count like a public one.
static_assert(engine::CallbacksOf<PrivateFixed>() ==
              (static_cast<engine::CallbackSet>(engine::Callback::FixedUpdate) |
               static_cast<engine::CallbackSet>(engine::Callback::Focus)));
static_assert(engine::CallbacksOf<LateDerived>() ==
              static_cast<engine::CallbackSet>(engine::Callback::LateUpdate));

constexpr const char* kScene = R"({ "objects": [
  { "name": "U", "components": [ { "type": "UpdateOnly" } ] },
  { "name": "F", "components": [ { "type": "PrivateFixed" } ] },
  { "name": "L", "components": [ { "type": "LateDerived" } ] },
  { "name": "I", "components": [ { "type": "Inert" }, { "type": "Inert" } ] } ] })";

class CallbacksTest : public ::testing::Test {
protected:
    CallbacksTest() {
        engine::Registry& r = world.GetEngine().GetRegistry();
        engine::RegisterComponent<UpdateOnly>(r, "UpdateOnly");
        engine::RegisterComponent<PrivateFixed>(r, "PrivateFixed");
        engine::RegisterComponent<LateDerived>(r, "LateDerived");
        engine::RegisterComponent<Inert>(r, "Inert");
        world.AddScene("S", kScene);
        // Drops what an earlier test in the same process left behind, before loading wakes the new
        // components.
        Heard().clear();
        scene = &world.LoadScene("S");
        world.Step();
    }
    size_t Count(engine::Callback c) { return world.GetEngine().CallCount(c); }

    TestWorld world;
    // Points into world, which owns the scene.
    engine::Scene* scene = nullptr;
};

TEST_F(CallbacksTest, EachListHoldsOnlyTheTypesThatOverrideIt) {
    EXPECT_EQ(Count(engine::Callback::FixedUpdate), 1u);
    EXPECT_EQ(Count(engine::Callback::Update), 1u);
    EXPECT_EQ(Count(engine::Callback::LateUpdate), 1u);
    // Forgets the fixture's own step and the Awake calls, so the full map compared below holds
    // just what happens from here on.
    Heard().clear();
    const engine::Time& time = world.GetEngine().GetTime();
    const double fixedBefore = time.fixedTime;
    world.Step(3);
    // A frame may run several fixed steps or none, so the number is taken from how far fixedTime
    // moved. Rounding matters: a quotient of 2.9999 must count as 3, where a plain cast would give
    // 2.
    const int steps =
        static_cast<int>(std::lround((time.fixedTime - fixedBefore) / time.fixedDeltaTime));
    // With no fixed step, the comparison below would prove nothing about FixedUpdate.
    ASSERT_GT(steps, 0);
    world.GetEngine().SetFocus(false);
    EXPECT_EQ(Heard(), (std::map<std::string, int>{{"LateBase.LateUpdate", 3},
                                                   {"PrivateFixed.FixedUpdate", steps},
                                                   {"PrivateFixed.Focus", 1},
                                                   {"UpdateOnly.Update", 3}}));
}

TEST_F(CallbacksTest, DisablingLeavesEveryListAndEnablingJoinsAgain) {
    auto* late = scene->Find("L")->GetComponent<LateDerived>();
    late->SetEnabled(false);
    // The count is read after a step, so that the change has reached the lists.
    world.Step();
    EXPECT_EQ(Count(engine::Callback::LateUpdate), 0u);
    late->SetEnabled(true);
    world.Step();
    EXPECT_EQ(Count(engine::Callback::LateUpdate), 1u);
    EXPECT_EQ(Count(engine::Callback::Update), 1u);  // the others are untouched
}

TEST_F(CallbacksTest, AComponentOfUnknownTypeIsCalledForEverything) {
    engine::SceneObject* object = scene->Find("I");
    // Attach receives a finished component, so its type is not seen the way AddComponent<T> sees
    // it. Each list grows from 1 to 2.
    object->Attach(std::make_unique<Opaque>());
    world.Step();
    EXPECT_EQ(Count(engine::Callback::FixedUpdate), 2u);
    EXPECT_EQ(Count(engine::Callback::Update), 2u);
    EXPECT_EQ(Count(engine::Callback::LateUpdate), 2u);
    // Added through AddComponent, the same type is known again.
    object->AddComponent<Inert>();
    world.Step();
    // Still 2, from UpdateOnly and Opaque: the added Inert joined no list.
    EXPECT_EQ(Count(engine::Callback::Update), 2u);
    EXPECT_GT(Heard()["Opaque.Update"], 0);
}

}  // namespace
