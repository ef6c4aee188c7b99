// Lifecycle order: one table of scenario -> expected journal.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"
#include "tests/unit/engine/recorder.h"

using testing_support::Journal;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

// A has two recorders to show the order within one object, and the label replaces the object's
// name in the journal. B and C show parent before child. Off and Under are each inactive by their
// own flag, while D is an active object whose component is disabled.
constexpr const char* kTwoObjects = R"({ "objects": [
  { "name": "A", "components": [ { "type": "Recorder" }, { "type": "Recorder", "label": "A2" } ] },
  { "name": "B", "components": [ { "type": "Recorder" } ],
    "children": [ { "name": "C", "components": [ { "type": "Recorder" } ] } ] },
  { "name": "Off", "active": false, "components": [ { "type": "Recorder" } ],
    "children": [ { "name": "Under", "active": false, "components": [ { "type": "Recorder" } ] } ] },
  { "name": "D", "components": [ { "type": "Recorder", "enabled": false } ] } ] })";

// With a null `act`, `expected` covers the load and the first frame. Otherwise the journal is
// emptied first and `expected` holds only what `act` caused.
struct Scenario {
    const char* name;
    std::function<void(TestWorld&)> act;  // after the scene is live and one frame has run
    std::vector<std::string> expected;
};

// Never awoken, "Off" gets no OnDestroy.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

// Returns the first Recorder on the object, so "A" gives the one without the label. A child is
// reached by a path such as "B/C". The path must exist, because the results are used without a
// check.
Recorder* RecorderOn(TestWorld& w, const char* path) {
    return w.GetEngine().Scenes().GetSceneByName("S")->Find(path)->GetComponent<Recorder>();
}

class LifecycleTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(LifecycleTest, FollowsTheDocumentedOrder) {
    TestWorld world;
    testing_support::RegisterRecorder(world.GetEngine().GetRegistry());
    world.AddScene("S", kTwoObjects);
    // The journal is shared by the scenarios, so entries of the previous one must go before the
    // load.
    Journal().clear();
    world.LoadScene("S");
    world.Step();
    if (GetParam().act) {
        Journal().clear();
        GetParam().act(world);
    }
    EXPECT_EQ(Journal(), GetParam().expected);
}

// In the first row D is awoken but neither enabled nor started, and Off and Under do not appear at
// all. The Start calls form a block of their own after the last Awake, because they wait for the
// first frame.
const Scenario kScenarios[] = {
    {"SceneActivationEnablesAllBeforeAnyStart",
     nullptr,
     {"A.Awake", "A.OnEnable", "A2.Awake", "A2.OnEnable", "B.Awake", "B.OnEnable", "C.Awake",
      "C.OnEnable", "D.Awake", "A.Start", "A2.Start", "B.Start", "C.Start"}},
    {"DeactivatingAParentDisablesItsSubtree",
     [](TestWorld& w) {
         // C's own flag does not change; it is disabled because its parent went inactive.
         w.GetEngine().Scenes().GetSceneByName("S")->Find("B")->SetActive(false);
         w.Step();
     },
     {"B.OnDisable", "C.OnDisable"}},
    {"ActivatingAnInactiveObjectAwakensAndStartsIt",
     [](TestWorld& w) {
         // Under stays silent, since its own flag is still off.
         w.GetEngine().Scenes().GetSceneByName("S")->Find("Off")->SetActive(true);
         w.Step();
     },
     {"Off.Awake", "Off.OnEnable", "Off.Start"}},
    {"EnablingADisabledComponentStartsItOnce",
     [](TestWorld& w) {
         Recorder* d = RecorderOn(w, "D");
         d->SetEnabled(true);
         w.Step();
         // Start has already run, so switching off and on again adds OnDisable and OnEnable but no
         // second Start.
         d->SetEnabled(false);
         d->SetEnabled(true);
         w.Step();
     },
     {"D.OnEnable", "D.Start", "D.OnDisable", "D.OnEnable"}},
    {"DestroyIsDeferredToTheEndOfTheFrame",
     [](TestWorld& w) {
         engine::SceneObject* b = w.GetEngine().Scenes().GetSceneByName("S")->Find("B");
         w.GetEngine().Destroy(b);
         // Marks the moment when Destroy has returned; the callbacks come behind it, in the step.
         // The whole subtree is disabled before the first OnDestroy.
         Journal().push_back("after Destroy");
         w.Step();
     },
     {"after Destroy", "B.OnDisable", "C.OnDisable", "B.OnDestroy", "C.OnDestroy"}},
    {"DestroyingAComponentLeavesTheOthers",
     [](TestWorld& w) {
         w.GetEngine().Destroy(RecorderOn(w, "A"));
         w.Step();
     },
     {"A.OnDisable", "A.OnDestroy"}},
    {"QuitTellsEveryLiveComponentThenTearsDown",
     [](TestWorld& w) { w.GetEngine().Shutdown(); },
     {"A.OnApplicationQuit", "A2.OnApplicationQuit", "B.OnApplicationQuit", "C.OnApplicationQuit",
      "A.OnDisable", "A2.OnDisable", "A.OnDestroy", "A2.OnDestroy", "B.OnDisable", "C.OnDisable",
      "B.OnDestroy", "C.OnDestroy", "D.OnDestroy"}},
    {"FocusReachesEnabledComponents",
     [](TestWorld& w) { w.GetEngine().SetFocus(false); },
     {"A.Unfocus", "A2.Unfocus", "B.Unfocus", "C.Unfocus"}},
    {"ActivatingAChildUnderAnInactiveParentAwakensNothing",
     [](TestWorld& w) {
         // Sets Under's own flag, but Off above it is still inactive, so nothing wakes.
         w.GetEngine().Scenes().GetSceneByName("S")->Find("Off/Under")->SetActive(true);
         w.Step();
     },
     {}},
    {"AComponentThatDisablesItselfInStartGetsNoUpdate",
     [](TestWorld& w) {
         Recorder* d = RecorderOn(w, "D");
         // Without this an Update would leave no trace, and the missing entry would prove nothing.
         d->noteUpdates = true;
         d->onStart = [](Recorder& self) { self.SetEnabled(false); };
         d->SetEnabled(true);
         w.Step(3);
     },
     {"D.OnEnable", "D.Start", "D.OnDisable"}},
    {"AnObjectDestroyedFromAnotherOnDestroyIsGoneByTheFrameEnd",
     [](TestWorld& w) {
         engine::Scene* scene = w.GetEngine().Scenes().GetSceneByName("S");
         // Runs inside the step, while A's component is being torn down. The new request must be
         // served in that same step, which is why one step is enough for "B gone".
         RecorderOn(w, "A")->onDestroy = [&w, scene](Recorder&) {
             w.GetEngine().Destroy(scene->Find("B"));
         };
         w.GetEngine().Destroy(RecorderOn(w, "A"));
         w.Step();
         Journal().push_back(scene->Find("B") ? "B still there" : "B gone");
     },
     {"A.OnDisable", "A.OnDestroy", "B.OnDisable", "C.OnDisable", "B.OnDestroy", "C.OnDestroy",
      "B gone"}},
    {"AComponentEnabledAgainWhileItsTreeIsDestroyedLeavesTheFrameWithIt",
     // Once destroyed it must be out of every per-frame list, or the next frame calls it.
     [](TestWorld& w) {
         Recorder* c = RecorderOn(w, "B/C");
         c->noteUpdates = true;
         // C is already disabled when this runs, so SetEnabled(false) logs nothing and
         // SetEnabled(true) logs OnEnable. The teardown must therefore disable C a second time
         // before its OnDestroy.
         RecorderOn(w, "B")->onDestroy = [c](Recorder&) {
             c->SetEnabled(false);
             c->SetEnabled(true);
         };
         w.GetEngine().Destroy(&RecorderOn(w, "B")->GetObject());
         // C.Update comes from the first step, before the destruction at its end. Two more steps
         // would add further updates if C were still on a list.
         w.Step(3);
     },
     {"C.Update", "B.OnDisable", "C.OnDisable", "B.OnDestroy", "C.OnEnable", "C.OnDisable",
      "C.OnDestroy"}},
    {"UnloadingTheSceneDestroysEverything",
     [](TestWorld& w) {
         // The roots are torn down one after the other. D was awoken but not enabled, so it gets
         // OnDestroy without OnDisable; Off was not awoken and gets neither.
         w.GetEngine().Scenes().UnloadSceneAsync("S");
         w.Step();
     },
     {"A.OnDisable", "A2.OnDisable", "A.OnDestroy", "A2.OnDestroy", "B.OnDisable", "C.OnDisable",
      "B.OnDestroy", "C.OnDestroy", "D.OnDestroy"}},
};

// The scenario names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, LifecycleTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
