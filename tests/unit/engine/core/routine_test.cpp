/*
 * Checks when engine routines start, wait, resume and end. Runner holds small coroutines that
 * append to its log. The tests start them with StartRoutine, move the world frame by frame and
 * compare the log, often with frame numbers taken beforehand. The other thread through the tests
 * is ownership: a routine belongs to the component that started it, and disabling, deactivating or
 * destroying that component ends it, which RunningCount makes visible.
 */
#include "engine/core/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

class Runner : public engine::Component {
public:
    std::vector<std::string> log;
    bool flag = false;
    bool startFramesInUpdate = false;

    // Starts Frames from inside a frame's Update. The flag is cleared first, so later frames do
    // not start it again.
    void Update() override {
        if (!startFramesInUpdate) return;
        startFramesInUpdate = false;
        log.push_back("started " + std::to_string(engine::GetTime().frameCount));
        StartRoutine(Frames());
    }

    // "begin" comes before the wait, so it shows whether the body ran inside StartRoutine.
    engine::Routine Seconds(float s) {
        log.push_back("begin");
        co_await engine::WaitForSeconds(s);
        log.push_back("after " + std::to_string(engine::GetTime().frameCount));
    }
    engine::Routine Frames() {
        co_await engine::NextFrame();
        log.push_back("frame " + std::to_string(engine::GetTime().frameCount));
        co_await engine::NextFrame();
        log.push_back("frame " + std::to_string(engine::GetTime().frameCount));
    }
    engine::Routine Until() {
        co_await engine::WaitUntil([this] { return flag; });
        log.push_back("until");
    }
    engine::Routine Child() {
        log.push_back("child begin");
        co_await engine::NextFrame();
        log.push_back("child end");
    }
    engine::Routine Parent() {
        // The child runs as part of this routine, and the parent goes on in the same step in which
        // the child ends.
        co_await Child();
        log.push_back("parent resumed");
    }
    // Starts another routine from its last stretch and then still uses its own locals, which must
    // stay valid whatever `then` sets in motion.
    engine::Routine StartsAnotherThenEnds(std::function<void()> then) {
        auto box = std::make_shared<std::optional<std::string>>();
        pending = [box] { *box = "answer"; };
        // A raw pointer is enough here, because `box` lives in the coroutine frame for the whole
        // wait.
        co_await engine::WaitUntil([b = box.get()] { return b->has_value(); });
        const std::string& answer = **box;
        then();
        log.push_back("ended with " + answer);
    }
    std::function<void()> pending;
    // Nothing is awaited; co_return is what makes this function a coroutine.
    engine::Routine NoWait() {
        log.push_back("ran to the end at once");
        co_return;
    }
    engine::Routine Realtime(float s) {
        co_await engine::WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    engine::Routine DisableSelf() {
        co_await engine::NextFrame();
        // Ends this routine, but code already running cannot be cut off, so the next line still
        // logs and the routine stops at the co_await after it.
        GetObject().SetActive(false);
        log.push_back("still running until the next wait");
        co_await engine::NextFrame();
        log.push_back("never");
    }
};

struct RoutineTest : ::testing::Test {
    TestWorld world;
    Runner* runner = nullptr;
    void SetUp() override {
        world.AddScene("S", R"({ "objects": [ { "name": "R" } ] })");
        engine::Scene& scene = world.LoadScene("S");
        runner = scene.Find("R")->AddComponent<Runner>();
    }
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenWaitsScaledTime) {
    const long start = world.GetEngine().GetTime().frameCount;
    runner->StartRoutine(runner->Seconds(1.0f));
    EXPECT_EQ(runner->log, std::vector<std::string>{"begin"});
    // A default step is a sixtieth of a second: 59 steps fall just short of the one second and the
    // 60th completes it.
    world.Step(59);
    EXPECT_EQ(runner->log.size(), 1u);
    world.Step(1);
    ASSERT_EQ(runner->log.size(), 2u);
    EXPECT_EQ(runner->log[1], "after " + std::to_string(start + 60));
}

// At 0.02 s a frame, one second is 50 frames, however the frame times add up in floats.
TEST_F(RoutineTest, OneSecondAtFiftyFramesASecondResumesOnTheFiftiethFrame) {
    const long start = world.GetEngine().GetTime().frameCount;
    runner->StartRoutine(runner->Seconds(1.0f));
    // 49 frames make 0.98 s, so the routine must still be waiting here.
    for (int i = 0; i < 49; ++i) world.GetEngine().Step(0.02f);
    EXPECT_EQ(runner->log.size(), 1u);
    world.GetEngine().Step(0.02f);
    ASSERT_EQ(runner->log.size(), 2u);
    EXPECT_EQ(runner->log[1], "after " + std::to_string(start + 50));
}

TEST_F(RoutineTest, NextFrameFromUpdateResumesOnTheNextFrame) {
    const long f = world.GetEngine().GetTime().frameCount;
    runner->startFramesInUpdate = true;
    // Update starts the routine in frame f + 1, and NextFrame must not resume in that same frame.
    // Its second wait would end in f + 3, which this test does not reach.
    world.Step(2);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"started " + std::to_string(f + 1),
                                                     "frame " + std::to_string(f + 2)}));
}

TEST_F(RoutineTest, ScaledWaitsStopWithTimeButRealtimeWaitsDoNot) {
    // At scale 0 the 60 steps add no scaled time, so only the realtime wait ends. With the scale
    // back at 1, 30 steps supply the 0.5 s that the other one needs.
    world.GetEngine().GetTime().timeScale = 0;
    runner->StartRoutine(runner->Seconds(0.5f));
    runner->StartRoutine(runner->Realtime(0.5f));
    world.Step(60);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"begin", "real"}));
    world.GetEngine().GetTime().timeScale = 1;
    world.Step(30);
    EXPECT_EQ(runner->log.size(), 3u);
}

TEST_F(RoutineTest, NextFrameAndWaitUntil) {
    const long f = world.GetEngine().GetTime().frameCount;
    runner->StartRoutine(runner->Frames());
    runner->StartRoutine(runner->Until());
    // Frames finishes in f + 2, while Until finds its flag still false in all three steps.
    world.Step(3);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"frame " + std::to_string(f + 1),
                                                     "frame " + std::to_string(f + 2)}));
    runner->flag = true;
    world.Step();
    EXPECT_EQ(runner->log.back(), "until");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItInline) {
    runner->StartRoutine(runner->Parent());
    EXPECT_EQ(runner->log, std::vector<std::string>{"child begin"});
    world.Step();
    EXPECT_EQ(runner->log,
              (std::vector<std::string>{"child begin", "child end", "parent resumed"}));
    EXPECT_EQ(world.GetEngine().Routines().RunningCount(runner), 0u);
}

TEST_F(RoutineTest, DisablingOrDestroyingTheOwnerEndsItsRoutines) {
    runner->StartRoutine(runner->Seconds(1));
    runner->StartRoutine(runner->Parent());
    // Parent and the Child it awaits count as one routine; Seconds is the other.
    EXPECT_EQ(world.GetEngine().Routines().RunningCount(runner), 2u);
    // The count drops at once, without a step. The 120 steps that follow last two seconds, well
    // past the wait, and would show a routine that had lived on.
    runner->SetEnabled(false);
    EXPECT_EQ(world.GetEngine().Routines().RunningCount(runner), 0u);
    world.Step(120);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"begin", "child begin"}));

    runner->SetEnabled(true);
    runner->StartRoutine(runner->Seconds(1));
    world.GetEngine().Destroy(runner);
    world.Step(120);
    // Counts the whole engine's routines, since `runner` no longer exists to be asked about.
    EXPECT_EQ(world.GetEngine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnerStopsAtItsNextWait) {
    runner->StartRoutine(runner->DisableSelf());
    world.Step(3);
    EXPECT_EQ(runner->log, std::vector<std::string>{"still running until the next wait"});
    EXPECT_EQ(world.GetEngine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineWithoutWaitsEndsInsideStartRoutine) {
    // Id 0 means that no routine is left running, here because it had already ended; a refused
    // start returns 0 as well.
    EXPECT_EQ(runner->StartRoutine(runner->NoWait()), 0u);
    EXPECT_EQ(runner->log, std::vector<std::string>{"ran to the end at once"});
    EXPECT_EQ(world.GetEngine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStartAnotherFromItsLastStep) {
    runner->StartRoutine(
        runner->StartsAnotherThenEnds([this] { runner->StartRoutine(runner->Frames()); }));
    world.Step();
    // `pending` was set when StartRoutine ran the body to its first wait. Calling it fills the
    // box, and the next step sees the answer.
    runner->pending();
    world.Step(4);
    EXPECT_EQ(runner->log.front(), "ended with answer");
    // One entry from the ending routine and two from Frames. Frames waits before it logs, so
    // "ended with answer" stays in front.
    EXPECT_EQ(runner->log.size(), 3u);
    EXPECT_EQ(world.GetEngine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatRoutine) {
    const auto first = runner->StartRoutine(runner->Seconds(0.1f));
    runner->StartRoutine(runner->Seconds(0.1f));
    runner->StopRoutine(first);
    // Ten steps are about 0.17 s, more than the 0.1 s wait. Both routines logged "begin", but only
    // the second gets to log "after".
    world.Step(10);
    EXPECT_EQ(std::count(runner->log.begin(), runner->log.end(), "begin"), 2);
    EXPECT_EQ(runner->log.size(), 3u);
}

TEST_F(RoutineTest, AnInactiveComponentCannotStartRoutines) {
    runner->SetEnabled(false);
    world.ExpectWarning("A routine cannot start on R: the component is not active and enabled");
    EXPECT_EQ(runner->StartRoutine(runner->Seconds(1)), 0u);
    // Not even "begin" appears: calling Seconds only creates the routine, and the refused
    // StartRoutine does not run its body.
    EXPECT_TRUE(runner->log.empty());
}

}  // namespace
