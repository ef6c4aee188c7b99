/*
 * Checks how SceneManager builds, activates, orders and unloads scenes. The fixture registers the
 * Recorder component and two scenes, one too large for a single frame's build budget and one with
 * a single object. The tests then request loads or unloads and step the world, since the work
 * happens in frames and not in the request. The operation objects and LoadedSceneNames show how
 * far a request got, and the shared Journal shows whether component callbacks ran.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"
#include "tests/unit/engine/recorder.h"

using testing_support::Journal;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

// Twenty objects: with a budget of 8 per frame, the load takes three frames to build.
std::string TwentyObjects() {
    std::string objects;
    for (int i = 0; i < 20; ++i) {
        // JSON allows no trailing comma, so the separator goes in front of each object but the
        // first.
        if (i) objects += ",";
        objects += R"({ "name": "O)" + std::to_string(i) +
                   R"(", "components": [ { "type": "Recorder" } ] })";
    }
    return R"({ "objects": [ )" + objects + " ] }";
}

struct SceneManagerTest : ::testing::Test {
    TestWorld world;
    // Bound while the fixture is constructed, so `world` must be declared above it.
    engine::SceneManager& scenes = world.GetEngine().Scenes();
    void SetUp() override {
        // Must come before any load, because the scenes name "Recorder" as a component type.
        testing_support::RegisterRecorder(world.GetEngine().GetRegistry());
        // Progress in steps a test can name: 8 objects a frame, and no time limit that a
        // loaded machine could reach first.
        scenes.SetBuildBudget(8);
        scenes.SetBuildSeconds(60);
        world.AddScene("Big", TwentyObjects());
        world.AddScene(
            "Small",
            R"({ "objects": [ { "name": "X", "components": [ { "type": "Recorder" } ] } ] })");
        // The journal lies outside the fixture, so entries from an earlier test would otherwise be
        // counted here.
        Journal().clear();
    }
};

TEST_F(SceneManagerTest, AsyncLoadReportsProgressAndHoldsActivation) {
    auto op = scenes.LoadSceneAsync("Big");
    ASSERT_TRUE(op);
    op->SetAllowSceneActivation(false);
    std::vector<float> progress;
    for (int i = 0; i < 5; ++i) {
        world.Step();
        progress.push_back(op->Progress());
    }
    // Building fills the first 0.9: 8 of 20 objects give 0.36, 16 give 0.72 and 20 give 0.9, where
    // it stays while activation is held. The floats are compared exactly, so rounded decimals here
    // could differ in the last bit.
    EXPECT_EQ(progress, (std::vector<float>{0.9f * 8 / 20, 0.9f * 16 / 20, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->IsDone());
    EXPECT_FALSE(scenes.IsLoaded("Big"));
    EXPECT_TRUE(Journal().empty()) << "nothing runs while activation is held back";

    op->SetAllowSceneActivation(true);
    // Allowing activation only lifts the hold; the scene goes live in this step.
    world.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_TRUE(scenes.IsLoaded("Big"));
    // Recorder journals Start too, so 40 entries for 20 objects also show that no Start has run
    // yet in the activating frame.
    EXPECT_EQ(Journal().size(), 40u);  // Awake and OnEnable for each
}

// Loads activate in load order while they build; one held back once built lets the loads
// behind it through, and activates when it is allowed.
TEST_F(SceneManagerTest, ALoadStillBuildingHoldsTheLoadsBehindItAHeldOneDoesNot) {
    auto big = scenes.LoadSceneAsync("Big");
    big->SetAllowSceneActivation(false);
    auto small = scenes.LoadSceneAsync("Small");
    world.Step();
    EXPECT_FALSE(small->IsDone()) << "Big is still being built";
    // Big has 8 of its 20 objects after the first step and is complete after the third. From then
    // on it is merely held, and Small can pass.
    world.Step(3);
    EXPECT_TRUE(small->IsDone());
    EXPECT_EQ(scenes.LoadedSceneNames(), std::vector<std::string>{"Small"});
    big->SetAllowSceneActivation(true);
    world.Step();
    // The names follow the order of activation, not the order of the requests.
    EXPECT_EQ(scenes.LoadedSceneNames(), (std::vector<std::string>{"Small", "Big"}));
}

TEST_F(SceneManagerTest, UnloadAndSingleLoad) {
    world.LoadScene("Small");
    world.LoadScene("Big");
    auto unload = scenes.UnloadSceneAsync("Small");
    ASSERT_TRUE(unload);
    world.Step();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(scenes.LoadedSceneNames(), std::vector<std::string>{"Big"});

    // This load replaces what is loaded: Big is gone after the step, without an unload of its own.
    scenes.LoadScene("Small");
    world.Step();
    EXPECT_EQ(scenes.LoadedSceneNames(), std::vector<std::string>{"Small"});
}

TEST_F(SceneManagerTest, UnknownScenesAreReported) {
    // Both messages are announced before the calls that cause them, and each call returns an empty
    // operation.
    world.ExpectError("Scene \"Nope\" cannot be loaded: there is no assets/scenes/Nope.json");
    world.ExpectWarning("Scene \"Nope\" cannot be unloaded: it is not loaded");
    EXPECT_FALSE(scenes.LoadSceneAsync("Nope"));
    EXPECT_FALSE(scenes.UnloadSceneAsync("Nope"));
}

TEST_F(SceneManagerTest, FindObjectOfTypeSeesOnlyActiveObjectsOfLiveScenes) {
    auto op = scenes.LoadSceneAsync("Small");
    op->SetAllowSceneActivation(false);
    // Two steps are plenty to build one object, so only the held activation keeps the Recorder
    // from being found.
    world.Step(2);
    EXPECT_EQ(world.GetEngine().FindObjectOfType<Recorder>(), nullptr);
    op->SetAllowSceneActivation(true);
    world.Step();
    Recorder* found = world.GetEngine().FindObjectOfType<Recorder>();
    ASSERT_NE(found, nullptr);
    // Takes effect for the search at once, without a step in between.
    found->GetObject().SetActive(false);
    EXPECT_EQ(world.GetEngine().FindObjectOfType<Recorder>(), nullptr);
}

}  // namespace
