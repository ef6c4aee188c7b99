// Settings store, input (state and scripts), camera conversions and the random source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <glm/gtc/epsilon.hpp>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

namespace fs = std::filesystem;

TEST(SettingsStoreTest, PersistsAcrossRunsAndSurvivesADamagedFile) {
    testing_support::TempFolder temp;
    const fs::path folder = temp.Path();
    {
        // Each block stands for one run of the program: its store is gone at the closing brace, so
        // the next one can learn the values only from the file.
        engine::SettingsStore store;
        store.Open(folder / "settings.json");
        store.SetInt("Music", 0);
        store.SetFloat("volume", 0.25f);
        store.SetString("name", "Ada");
        store.Flush();
    }
    {
        engine::SettingsStore store;
        store.Open(folder / "settings.json");
        // The fallback differs from the stored 0, which shows that a saved zero counts as a value
        // and not as missing.
        EXPECT_EQ(store.GetInt("Music", 1), 0);
        EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.25f);
        EXPECT_EQ(store.GetString("name"), "Ada");
        EXPECT_FALSE(store.HasKey("SFX"));
    }
    // A value of the wrong kind is warned about once and reads as the fallback; a whole number
    // reads as a number too.
    std::ofstream(folder / "settings.json") << R"({ "Music": "on", "volume": 1, "Vibrate": true })";
    {
        // A new sink for each block, so its counts start at zero; the scope sends log messages to
        // it until the block ends.
        auto capture = std::make_shared<engine::CaptureSink>();
        engine::ScopedLogSink scope(capture);
        engine::SettingsStore store;
        store.Open(folder / "settings.json");
        EXPECT_EQ(store.GetInt("Music", 1), 1);
        // The same bad read again, there to prove that it adds no second warning.
        EXPECT_EQ(store.GetInt("Music", 1), 1);
        EXPECT_FLOAT_EQ(store.GetFloat("volume"), 1.0f);
        // The fallback equals what true would convert to, so this line alone cannot tell the two
        // apart; the warning count below shows that the boolean was refused.
        EXPECT_EQ(store.GetInt("Vibrate", 1), 1);
        EXPECT_TRUE(
            capture->Contains(engine::LogLevel::Warning,
                              "Setting \"Music\" is not a whole number: using the default"));
        EXPECT_EQ(capture->Count(engine::LogLevel::Warning), 2u) << "Music once, Vibrate once";
    }
    // Damaged files are kept aside under a time stamp, a second one beside the first.
    for (const char* damage : {"{ not json", "[1, 2]"}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the store opens it. The second text is valid JSON but a list, and counts as damaged just
        // the same.
        std::ofstream(folder / "settings.json") << damage;
        auto capture = std::make_shared<engine::CaptureSink>();
        engine::ScopedLogSink scope(capture);
        engine::SettingsStore store;
        store.Open(folder / "settings.json");
        EXPECT_FALSE(store.HasKey("Music"));
        EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
    }
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The rest of the name depends on the clock, so the files are found by prefix and told
        // apart by content.
        if (name.starts_with("settings.json.damaged-")) kept.push_back(*platform::ReadFile(entry));
    }
    // A directory is listed in no particular order. Sorted by character code, '[' comes before
    // '{'.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"[1, 2]", "{ not json"}));
}

TEST(InputTest, PointerKeysAxisAndTouchPhasesAcrossFrames) {
    // Presses, moves and releases are only collected until Latch, which turns them into the state
    // of one frame. The queries between two Latch calls therefore all describe the same frame.
    engine::Input in;
    in.PointerPress({10, 20});
    in.KeyPress(engine::Key::D);
    in.TouchBegin(0, {5, 5});
    in.Latch(0.1f);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    // The raw axis jumps to 1 while the smoothed one climbs by 3 a second: 0.1 s gives 0.3.
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-6);
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Began);

    in.TouchMove(0, {6, 6});
    in.KeyPress(engine::Key::Left);  // both directions held: they cancel
    in.Latch(0.1f);
    // Down holds for the frame of the press only, while the held state goes on until the release.
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Moved);

    in.PointerRelease({11, 21});
    in.TouchEnd(0, {6, 6});
    in.KeyPress(engine::Key::Escape);
    in.Latch(0.1f);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // A release carries a position too, and the pointer moves there without a separate move event.
    EXPECT_EQ(in.MousePosition(), glm::vec2(11, 21));
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(in.BackPressed());

    // A frame without new input: the touch that ended is dropped now, one frame after its Ended
    // phase could be read. Escape has not been released, yet back is not reported again.
    in.Latch(0.1f);
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_FALSE(in.BackPressed()) << "a held key is down only in its first frame";
}

TEST(InputScriptTest, PlaysTimedEventsIntoTheEngine) {
    std::string error;
    auto script = engine::InputScript::Parse(R"([
        { "at": 0.05, "do": "press", "x": 100, "y": 200 },
        { "at": 0.1, "do": "release" },
        { "at": 0.1, "do": "back" },
        { "at": 0.2, "do": "axis", "axis": "Horizontal", "value": -1 },
        { "at": 0.5, "do": "quit" } ])",
                                             &error);
    ASSERT_TRUE(script) << error;
    TestWorld world;
    world.GetEngine().SetInputScript(std::move(*script));
    engine::Input& in = world.GetEngine().GetInput();
    bool sawPress = false, sawBack = false;
    // The frame limit ends the loop should the quit event fail to arrive; the checks below would
    // then tell.
    while (world.GetEngine().IsRunning() && world.GetEngine().GetTime().frameCount < 100) {
        world.Step();
        // Both signals last a single frame, so they are gathered over the whole run.
        sawPress |= in.GetMouseButtonDown(0) && in.MousePosition() == glm::vec2(100, 200);
        sawBack |= in.BackPressed();
        if (world.GetEngine().GetTime().unscaledTime > 0.25 && world.GetEngine().IsRunning()) {
            // A scripted axis value applies in full at once. Climbing at 3 a second like a held
            // key, it would be only about 0.15 away from zero 0.05 s after the event.
            EXPECT_EQ(in.GetAxis("Horizontal"), -1.0f);
        }
    }
    EXPECT_TRUE(sawPress);
    EXPECT_TRUE(sawBack);
    EXPECT_FALSE(world.GetEngine().IsRunning()) << "the quit event ends the run";
    // At 60 frames a second the quit at 0.5 s falls on frame 30. No scene was loaded first, so the
    // clock needs no reset here.
    EXPECT_EQ(world.GetEngine().GetTime().frameCount, 30);
}

TEST(InputScriptTest, RejectsBadScriptsWithAReason) {
    // Pairs of a script and its whole message. The first is valid JSON of the wrong shape and "[
    // oops" is not JSON at all, and the two must read differently. Errors inside the list name the
    // event by its index, counted from 0.
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "the input script is a list of events"},
        {"[ { \"at\": 1 } ]", "event 0: needs \"do\""},
        {"[ { \"do\": \"fly\" } ]", "event 0: unknown action \"fly\""},
        {"[ { \"do\": \"key\", \"key\": \"Q\" } ]", "event 0: unknown key \"Q\""},
        {"[ { \"do\": \"press\" } ]", "event 0: needs \"x\" and \"y\""},
        {"[ { \"do\": \"quit\", \"at\": -1 } ]", "event 0: \"at\" is seconds, 0 or more"},
        {"[ oops", "the input script is not valid JSON"},
        {"[ { \"do\": \"touchBegin\", \"x\": 1, \"y\": 2, \"finger\": \"one\" } ]",
         "event 0: \"finger\" is a whole number"},
        {"[ { \"do\": \"key\", \"key\": 5 } ]", "event 0: a value has the wrong type"},
        {"[ { \"do\": \"tap\" } ]", "event 0: a tap needs a \"target\" path or \"x\" and \"y\""},
        {"[ { \"do\": \"drag\", \"from\": [1, 2] } ]",
         "event 0: a drag needs \"from\" and \"to\" as [x, y]"},
        {"[ { \"focus\": \"off\" } ]", "event 0: \"focus\" is true or false"},
        {"[ { \"do\": \"waitScene\" } ]", "event 0: waitScene needs the \"scene\" name"},
        {"[ { \"do\": \"waitScene\", \"scene\": \"A\", \"timeout\": 0 } ]",
         "event 0: \"timeout\" is seconds, more than 0"},
    };
    for (const auto& [json, reason] : cases) {
        std::string error;
        EXPECT_FALSE(engine::InputScript::Parse(json, &error)) << json;
        EXPECT_EQ(error, reason) << json;
    }
}

// One camera pose to test; rotation holds the Euler angles handed to the transform.
struct CameraCase {
    bool orthographic;
    glm::vec3 position;
    glm::vec3 rotation;
};

TEST(CameraTest, ConversionsRoundTrip) {
    TestWorld world;
    world.AddScene(
        "S",
        R"({ "objects": [ { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera" } ] } ] })");
    engine::Scene& scene = world.LoadScene("S");
    auto* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->GetObject().Name(), "Cam");
    const CameraCase cases[] = {{true, {0, 0, -10}, {0, 0, 0}},
                                {true, {3, -2, -10}, {0, 0, 30}},
                                {false, {0, 1, -10}, {10, 0, 0}}};
    for (const auto& c : cases) {
        cam->orthographic = c.orthographic;
        cam->GetTransform().SetPosition(c.position);
        cam->GetTransform().SetEulerAngles(c.rotation);
        for (glm::vec3 world_point : {glm::vec3(0, 0, 0), glm::vec3(2.5f, -4, 3)}) {
            const glm::vec3 screen = cam->WorldToScreenPoint(world_point);
            // The z of the screen point carries the depth, so the whole vector is passed back.
            // With x and y alone the way back would be a line, not a point.
            const glm::vec3 back = cam->ScreenToWorldPoint(screen);
            EXPECT_TRUE(glm::all(glm::epsilonEqual(back, world_point, 1e-3f)))
                << "ortho " << c.orthographic << " point " << world_point.x << "," << world_point.y;
        }
    }
    // An unrotated orthographic camera of size 5 at the origin on a 1080x1920 screen.
    cam->orthographic = true;
    // The loop leaves the camera tilted and in perspective from its last case, so the pose is set
    // anew.
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->GetTransform().SetEulerAngles({0, 0, 0});
    const glm::vec3 top = cam->WorldToViewportPoint({0, 5, 0});
    // Size is half the visible height: with 5, a point at y = 5 is on the top edge, which is 1 in
    // viewport space.
    EXPECT_NEAR(top.y, 1.0f, 1e-6);
    // Depth is measured from the camera, from z = -10 to z = 0.
    EXPECT_NEAR(top.z, 10.0f, 1e-5);
    // Half of 1080 x 1920 at depth 10 leads back to the world origin.
    const glm::vec3 centre = cam->ScreenToWorldPoint({540, 960, 10});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(centre, glm::vec3(0, 0, 0), 1e-4f)));
    (void)scene;
}

TEST(RandomTest, ASeedReplaysTheSameDraws) {
    engine::Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        const float v = a.Value();
        // The two sources stay in step only because each is drawn from once per pass.
        EXPECT_EQ(v, b.Value());
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_NE(a.NextU64(), c.NextU64());
    for (int i = 0; i < 100; ++i) {
        // The upper end is left out for whole numbers: 3, 4 or 5 may come, but not 6.
        const int n = a.Range(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
    }
    // An empty range gives back its lower end.
    EXPECT_EQ(a.Range(4, 4), 4);
}

}  // namespace
