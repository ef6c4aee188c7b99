// Input scripts that act like a player: taps by scene path, drags, focus and scene waits.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "tests/support/test_world.h"
#include "tests/unit/engine/recorder.h"

using testing_support::TestWorld;

namespace {

// A menu with a button low in the middle (centre at 540, 480 on the 1080 x 1920 canvas), one
// inside a clipping strip that shows only its top, one hidden, and a popup covering a corner.
constexpr const char* kMenu = R"({ "objects": [ { "name": "Canvas",
  "components": [ { "type": "Canvas" }, { "type": "Recorder" } ],
  "children": [
    { "name": "Play", "rect": { "anchor": [0.5, 0.25], "size": [300, 100] },
      "components": [ { "type": "Image" }, { "type": "Button" } ],
      "children": [ { "name": "Label", "rect": { "stretch": true },
                      "components": [ { "type": "Text", "text": "Play" } ] } ] },
    { "name": "Hidden", "active": false, "rect": { "size": [100, 100] },
      "components": [ { "type": "Image" } ] },
    { "name": "Strip", "rect": { "anchor": [0.5, 0.9], "size": [1080, 100] },
      "components": [ { "type": "RectMask" } ],
      "children": [ { "name": "Row", "rect": { "anchor": [0.5, 1.0], "offset": [0, 100], "size": [200, 400] },
                      "components": [ { "type": "Image" } ] } ] },
    { "name": "Gone", "rect": { "anchor": [0.5, 0.5], "offset": [2000, 0], "size": [100, 100] },
      "components": [ { "type": "Image" } ] },
    { "name": "Corner", "rect": { "anchor": [0, 0], "pivot": [0, 0], "size": [200, 200] },
      "components": [ { "type": "Image" } ] },
    { "name": "Popup", "rect": { "anchor": [0, 0], "pivot": [0, 0], "size": [400, 400] },
      "components": [ { "type": "Image" } ] } ] } ] })";

// Starts each test with the menu loaded and a second scene, Later, only registered, so that a test
// can choose the moment it loads.
struct ScriptTest : ::testing::Test {
    TestWorld world;
    engine::Scene* menu = nullptr;
    void SetUp() override {
        testing_support::RegisterRecorder(world.GetEngine().GetRegistry());
        world.AddScene("Menu", kMenu);
        world.AddScene("Later", R"({ "objects": [ { "name": "Thing" } ] })");
        menu = &world.LoadScene("Menu");
    }
    engine::Engine& E() { return world.GetEngine(); }
    // Play sets this clock back to 0, so after it the value is the script's own time in seconds.
    double Now() { return E().GetTime().unscaledTime; }
    // Script times count from now, so the fixture's loading frames do not matter.
    void Play(const std::string& json) {
        std::string error;
        auto script = engine::InputScript::Parse(json, &error);
        // A fatal assertion needs a function that returns void and leaves only this helper, not
        // the test that called it.
        ASSERT_TRUE(script) << error;
        E().GetTime().unscaledTime = 0;
        E().SetInputScript(std::move(*script));
    }
    // Steps until the engine stops or the cap is reached; 600 frames are 10 s of game time. It
    // does not report which of the two happened, so callers check the time or the error
    // themselves.
    void RunUntilQuit(int maxFrames = 600) {
        for (int i = 0; i < maxFrames && E().IsRunning(); ++i) world.Step();
    }
};

TEST_F(ScriptTest, ATapByPathClicksTheButtonWhereItIsAtThatFrame) {
    auto* play = menu->Find("Canvas/Play");
    int clicks = 0;
    play->GetComponent<engine::Button>()->onClick.Add([&] { ++clicks; });
    Play(R"([ { "at": 0.5, "do": "tap", "target": "Menu/Canvas/Play" },
              { "at": 1.0, "do": "tap", "target": "Menu/Canvas/Play/Label" },
              { "at": 1.5, "do": "quit" } ])");
    // Six frames are 0.1 s, so the menu has already run at its old place when the button moves,
    // and the first tap at 0.5 s is still to come.
    world.Step(6);
    play->Rect().offset = {100, -50};  // moved before the first tap: the tap follows it
    // A negative x means no press seen yet. The check in the loop keeps the first press only, or
    // the label's tap at 1.0 s would overwrite it.
    glm::vec2 pressedAt{-1};
    for (int i = 0; i < 200 && E().IsRunning(); ++i) {
        world.Step();
        if (E().GetInput().GetMouseButtonDown(0) && pressedAt.x < 0)
            pressedAt = E().GetInput().MousePosition();
    }
    // The anchor puts the centre at 540, 480 (half of 1080, a quarter of 1920), and the offset of
    // 100, -50 moves it to 640, 430.
    EXPECT_EQ(pressedAt, glm::vec2(640, 430));
    EXPECT_EQ(clicks, 2) << "the label's tap lands on its button too";
    EXPECT_EQ(E().InputScriptError(), "");
}

TEST(ScriptTapTest, ATapOnSomethingNotOnScreenFailsTheRunWithTheReason) {
    // Positions behind the less obvious reasons: Gone is centred at 540 + 2000 = 2540. Strip is
    // centred at 0.9 x 1920 = 1728 and ends at 1778, while Row's centre is 100 above that edge, at
    // 1878. Corner's centre at 100, 100 lies under the 400 x 400 Popup, which comes later in the
    // list of children.
    const std::pair<const char*, const char*> cases[] = {
        {"Menu/Canvas/Nope", "tap \"Menu/Canvas/Nope\": no such object"},
        {"Shop/Canvas/Play", "tap \"Shop/Canvas/Play\": the scene \"Shop\" is not loaded"},
        {"Menu/Canvas/Hidden", "tap \"Menu/Canvas/Hidden\": it is not active"},
        {"Menu/Canvas/Gone",
         "tap \"Menu/Canvas/Gone\": it is not on screen (its centre is at 2540, 960)"},
        {"Menu/Canvas/Strip/Row",
         "tap \"Menu/Canvas/Strip/Row\": it is clipped away by Canvas/Strip"},
        {"Menu/Canvas/Corner", "tap \"Menu/Canvas/Corner\": it is covered by Canvas/Popup"},
    };
    for (const auto& [target, error] : cases) {
        // A failed script stops its engine, so every case needs a world of its own.
        TestWorld w;
        testing_support::RegisterRecorder(w.GetEngine().GetRegistry());
        w.AddScene("Menu", kMenu);
        w.LoadScene("Menu");
        std::string parseError;
        auto script = engine::InputScript::Parse(
            std::string(R"([ { "do": "tap", "target": ")") + target + R"(" } ])", &parseError);
        ASSERT_TRUE(script) << parseError;
        w.GetEngine().SetInputScript(std::move(*script));
        // Announced before the steps that log it. The log line carries a prefix that
        // InputScriptError() leaves out.
        w.ExpectError(std::string("Input script: ") + error);
        w.Step(2);
        EXPECT_EQ(w.GetEngine().InputScriptError(), error) << target;
        EXPECT_FALSE(w.GetEngine().IsRunning()) << target;
    }
}

TEST_F(ScriptTest, WaitSceneHoldsTheEventsAfterItUntilTheSceneIsLoaded) {
    Play(R"([ { "at": 0.1, "do": "keyDown", "key": "Left" },
              { "do": "waitScene", "scene": "Later", "timeout": 5 },
              { "at": 0.5, "do": "back" },
              { "at": 0.5, "do": "quit" } ])");
    double backAt = -1, loadedAt = -1;
    for (int i = 0; i < 600 && E().IsRunning(); ++i) {
        // After 60 steps the clock stands at 1.0 s, already past the 0.5 written on the two later
        // events. Without the hold, back and quit would have played before the load was even
        // requested.
        if (i == 60) E().Scenes().LoadSceneAsync("Later");
        world.Step();
        if (loadedAt < 0 && E().Scenes().IsLoaded("Later")) loadedAt = Now();
        // The back press shows for a single frame, so it has to be looked for after each step.
        if (E().GetInput().BackPressed()) backAt = Now();
    }
    ASSERT_GT(loadedAt, 1.0);
    // The tolerance is a little over one frame of 1/60 s, since both moments are only seen at
    // frame ends.
    EXPECT_NEAR(backAt - loadedAt, 0.5, 0.02) << "times after the wait count from the load";
    EXPECT_FALSE(E().IsRunning());
    EXPECT_EQ(E().InputScriptError(), "");
}

TEST_F(ScriptTest, WaitSceneFailsAfterItsTimeout) {
    Play(R"([ { "at": 0.2, "do": "waitScene", "scene": "Never", "timeout": 0.5 },
              { "at": 0, "do": "quit" } ])");
    world.ExpectError("Input script: waitScene: \"Never\" was not loaded within 0.5 s");
    RunUntilQuit();
    // The wait begins at 0.2 s and gives up 0.5 s later. The failure itself ends the run there;
    // the quit behind the wait is not what stops it.
    EXPECT_NEAR(Now(), 0.7, 0.03);
    EXPECT_EQ(E().InputScriptError(), "waitScene: \"Never\" was not loaded within 0.5 s");
}

// A script that taps about at random: what is not there is skipped, a scene that does not
// come is waited for no longer than its timeout.
TEST_F(ScriptTest, OptionalTapsAndWaitsGoOnWithoutTheirTarget) {
    auto* play = menu->Find("Canvas/Play");
    int clicks = 0;
    play->GetComponent<engine::Button>()->onClick.Add([&] { ++clicks; });
    // Two skipped taps, then a wait from 0.3 to 0.8 s that runs out. Times after it count from its
    // end, so the last tap falls at 0.9 s and the quit at 1.0 s.
    Play(R"([ { "at": 0.1, "do": "tap", "target": "Menu/Canvas/Hidden", "optional": true },
              { "at": 0.2, "do": "tap", "target": "Shop/Canvas/Buy", "optional": true },
              { "at": 0.3, "do": "waitScene", "scene": "Never", "timeout": 0.5, "optional": true },
              { "at": 0.1, "do": "tap", "target": "Menu/Canvas/Play", "optional": true },
              { "at": 0.2, "do": "quit" } ])");
    RunUntilQuit();
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Now(), 1.0, 0.03);
    EXPECT_EQ(E().InputScriptError(), "");
    std::string error;
    // The key is accepted on the taps and the wait above but refused on a back event, and the
    // message must name it.
    EXPECT_FALSE(engine::InputScript::Parse(R"([ { "do": "back", "optional": true } ])", &error));
    EXPECT_NE(error.find("\"optional\""), std::string::npos) << error;
}

TEST_F(ScriptTest, ADragMovesEveryFrameFromStartToEnd) {
    Play(R"([ { "at": 0.1, "do": "drag", "from": [100, 200], "to": [100, 800], "duration": 0.5 },
              { "at": 1.0, "do": "quit" } ])");
    std::vector<float> heights;
    bool released = false;
    // No frame cap here: the quit at 1.0 s is what ends the loop, so the script has to keep one.
    while (E().IsRunning()) {
        world.Step();
        const engine::Input& in = E().GetInput();
        // Sampled only while the button is held, so the frame of the release is not in the list.
        if (in.GetMouseButton(0)) heights.push_back(in.MousePosition().y);
        if (in.GetMouseButtonUp(0)) {
            released = true;
            // The release happens exactly at the end point, even though the last held frame may
            // fall short of it.
            EXPECT_EQ(in.MousePosition(), glm::vec2(100, 800));
        }
    }
    // Half a second is about 30 frames; 25 leaves room for rounding at both ends.
    ASSERT_GE(heights.size(), 25u);
    EXPECT_EQ(heights.front(), 200);
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
    // 600 units over 30 frames are 20 a frame, so the last held position should be within a few
    // steps of 800.
    EXPECT_GT(heights.back(), 750);
    EXPECT_TRUE(released);
}

TEST_F(ScriptTest, FocusEventsReachTheComponents) {
    // Lets the callbacks of loading reach the journal before it is cleared. The journal is shared
    // by the whole process, so entries from earlier tests go too.
    world.Step();
    testing_support::Journal().clear();
    // The first event has no "do": the "focus" key alone makes it a focus event.
    Play(R"([ { "at": 0.1, "focus": false }, { "at": 0.2, "do": "focus", "focus": true },
              { "at": 0.3, "do": "quit" } ])");
    bool lostFocus = false;
    while (E().IsRunning()) {
        world.Step();
        lostFocus |= !E().HasFocus();
    }
    EXPECT_TRUE(lostFocus);
    // The menu's Recorder has no label, so its entries start with Name(). Updates are not noted by
    // default, which lets the list be compared whole, including the order in which quitting shuts
    // the component down.
    EXPECT_EQ(
        testing_support::Journal(),
        (std::vector<std::string>{"Canvas.Unfocus", "Canvas.Focus", "Canvas.OnApplicationQuit",
                                  "Canvas.OnDisable", "Canvas.OnDestroy"}));
}

}  // namespace
