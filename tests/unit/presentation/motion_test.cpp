// Particles and tweens: what effects and scene variants rely on.
#include <gtest/gtest.h>

#include "engine/core/draw_list.h"
#include "engine/core/particles.h"
#include "engine/tweens/camera_shake.h"
#include "engine/tweens/tween.h"
#include "engine/tweens/tween_animation.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/ui.h"
#include "tests/support/test_world.h"

namespace {

// Drives particles, tweens, popups, button presses, floating text and camera shake through a
// running engine. Each test loads a small JSON scene, lets simulated time pass with RunFor or
// Step, then reads component state or the built draw list. Checkpoints sit a little before or
// after the moment something should end, so a frame's rounding cannot tip them. Times add up over
// a test: a second RunFor goes on from where the first stopped. The ease curves are plain
// functions and are tested without the fixture.
class MotionTest : public ::testing::Test {
protected:
    // The JSON has to be registered under the name before LoadScene can find it. The one fixed
    // name is enough because gtest builds a new fixture for each test and each test loads once.
    engine::Scene& Load(std::string_view json) {
        world.AddScene("Motion", json);
        return world.LoadScene("Motion");
    }
    testing_support::TestWorld world;
};

TEST_F(MotionTest, OneShotBurstEndsAfterItsDurationAndLifetime) {
    auto& scene = Load(R"({ "objects": [ { "name": "Poof", "components": [
        { "type": "ParticleSystem", "duration": 0.5, "burstCount": 12, "startLifetime": 0.4, "startSpeed": 2 } ] } ] })");
    auto* ps = scene.Find("Poof")->GetComponent<engine::ParticleSystem>();
    EXPECT_EQ(ps->Duration(), 0.5f);
    // No time has run yet, so loading alone must have started the system and released its burst.
    EXPECT_EQ(ps->ParticleCount(), 12);
    EXPECT_TRUE(ps->IsPlaying());
    // 0.45 s lies between the 0.4 s lifetime and the 0.5 s duration, the only window in which the
    // particles are gone but the system still plays.
    world.RunFor(0.45);
    EXPECT_EQ(ps->ParticleCount(), 0);  // lifetimes are at most 0.4 s
    EXPECT_TRUE(ps->IsPlaying());       // still within its duration
    world.RunFor(0.1);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(MotionTest, LoopingSystemBurstsEveryCycle) {
    auto& scene = Load(R"({ "objects": [ { "name": "Sparkles", "components": [
        { "type": "ParticleSystem", "looping": true, "duration": 0.3, "burstCount": 5, "startLifetime": 1 } ] } ] })");
    // Bursts fall at 0, 0.3 and 0.6 s, and 3 * 5 = 15. With a lifetime of 1 s none of them has
    // died by 0.65 s, so the count is the sum of all three.
    world.RunFor(0.65);
    EXPECT_EQ(scene.Find("Sparkles")->GetComponent<engine::ParticleSystem>()->ParticleCount(), 15);
}

TEST_F(MotionTest, RotationTweenTakesTheShortWayAndEndsOnTarget) {
    auto& scene = Load(R"({ "objects": [ { "name": "Scenery", "rotation": [0, 0, 350] } ] })");
    auto* scenery = scene.Find("Scenery");
    const auto id =
        engine::GetTweens().RotateTo(*scenery, glm::quat(glm::radians(glm::vec3(0, 0, 10))), 1.0f);
    world.RunFor(0.5);
    // Half way from 350 to 10 degrees the short way is 0 degrees, not 180.
    EXPECT_NEAR(std::abs(scenery->GetTransform().EulerAngles().z), 0.0f, 0.5f);
    // 1.1 s in all, past the 1 s duration: the angle must now be the target itself, and the id
    // must no longer count as running.
    world.RunFor(0.6);
    EXPECT_NEAR(scenery->GetTransform().EulerAngles().z, 10.0f, 1e-3f);
    EXPECT_FALSE(engine::GetTweens().IsRunning(id));
}

TEST_F(MotionTest, TextureOffsetTweenAndDestroyedTargets) {
    auto& scene =
        Load(R"({ "objects": [ { "name": "Sky", "components": [ { "type": "SpriteRenderer" } ] },
                                         { "name": "Gone", "components": [ { "type": "SpriteRenderer" } ] } ] })");
    auto* sky = scene.Find("Sky")->GetComponent<engine::SpriteRenderer>();
    auto& tweens = engine::GetTweens();
    tweens.TextureOffsetTo(*sky, {0.5f, 0.25f}, 1.0f);
    tweens.TextureOffsetTo(*scene.Find("Gone")->GetComponent<engine::SpriteRenderer>(), {1, 1},
                           1.0f);
    // The tween on this renderer is still running when its target goes, so it has to be dropped
    // without another write to the renderer.
    engine::Destroy(scene.Find("Gone"));
    world.RunFor(1.05);
    EXPECT_EQ(sky->textureOffset, glm::vec2(0.5f, 0.25f));
    // The count covers both tweens, the finished one and the one that lost its target.
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST(EaseTest, CurvesStartAndEndInPlaceAndBackOvershoots) {
    // Relies on the enum running without gaps from 0 to OutBounce; a curve added after OutBounce
    // would not be covered until this bound moves.
    for (int e = 0; e <= static_cast<int>(engine::Ease::OutBounce); ++e) {
        const auto ease = static_cast<engine::Ease>(e);
        EXPECT_NEAR(engine::Evaluate(ease, 0), 0, 1e-5f) << e;
        EXPECT_NEAR(engine::Evaluate(ease, 1), 1, 1e-5f) << e;
    }
    float peak = 0;
    // Adding 0.01 in floats may miss t = 1 by a hair, which does no harm: the peak of an overshoot
    // lies before the end.
    for (float t = 0; t <= 1; t += 0.01f)
        peak = std::max(peak, engine::Evaluate(engine::Ease::OutBack, t));
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(peak, 1.15f);
    // InBack overshoots at the other end, dipping below its start before it moves forward.
    EXPECT_LT(engine::Evaluate(engine::Ease::InBack, 0.2f), 0);
}

// The settings and no-ads popups stop the game's clock; their motion must not stop with it.
TEST_F(MotionTest, UnscaledTweensRunAtTimeScaleZeroAndScaledOnesWait) {
    auto& scene = Load(R"({ "objects": [ { "name": "Real" }, { "name": "Game" } ] })");
    auto* real = scene.Find("Real");
    auto* game = scene.Find("Game");
    world.GetEngine().GetTime().timeScale = 0;
    engine::TweenOptions unscaled;
    unscaled.unscaledTime = true;
    // Linear makes the half-way value predictable: 0.5 s of 1 s over 10 units is 5. At 10 units a
    // second the tolerance of 0.2 allows for 0.02 s of frame rounding.
    unscaled.ease = engine::Ease::Linear;
    engine::GetTweens().MoveTo(*real, {10, 0, 0}, 1.0f, unscaled);
    engine::GetTweens().MoveTo(*game, {10, 0, 0}, 1.0f);
    world.RunFor(0.5);
    EXPECT_NEAR(real->GetTransform().LocalPosition().x, 5, 0.2f);
    // Compared exactly, since a tween on scaled time must not have moved at all.
    EXPECT_EQ(game->GetTransform().LocalPosition().x, 0);
    world.RunFor(0.6);
    EXPECT_EQ(real->GetTransform().LocalPosition().x, 10);
}

TEST_F(MotionTest, TweensOfEveryPropertyWithDelayLoopsAndCompletion) {
    auto& scene = Load(
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Item", "rect": { "size": [100, 100] }, "components": [ { "type": "Image", "color": "#FF000080" } ] } ] } ] })");
    auto* item = scene.Find("Canvas/Item");
    auto* image = item->GetComponent<engine::Image>();
    auto& tweens = engine::GetTweens();
    int done = 0;
    engine::TweenOptions options;
    options.ease = engine::Ease::Linear;
    options.delay = 0.5f;
    // All four tweens share these options, so done reaches 4 only if each completes once. The
    // lambda refers to the local counter, so the tweens must be over before the test returns.
    options.onComplete = [&] { ++done; };
    tweens.MoveTo(*item, {0, 300, 0}, 0.5f, options);  // a canvas item moves by its offset
    tweens.ScaleTo(*item, glm::vec3(2), 0.5f, options);
    tweens.RotateTo(*item, glm::quat(glm::radians(glm::vec3(0, 0, 90))), 0.5f, options);
    tweens.ColorTo(*image, {0, 0, 1, 1}, 0.5f, options);
    world.RunFor(0.45);
    EXPECT_EQ(item->Rect().offset, glm::vec2(0, 0));  // still waiting out its delay
    // 1.05 s in all: 0.5 s of delay, 0.5 s of motion and a small margin.
    world.RunFor(0.6);
    EXPECT_EQ(item->Rect().offset, glm::vec2(0, 300));
    EXPECT_EQ(item->GetTransform().LocalScale(), glm::vec3(2));
    EXPECT_NEAR(item->GetTransform().EulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(image->color, (engine::Color{0, 0, 1, 1}));
    EXPECT_EQ(done, 4);
    // A fade replaces a running colour tween of the same image; loops with yoyo end at the start.
    engine::TweenOptions twice;
    // Two loops of 0.25 s with yoyo are one pass out and one back, 0.5 s altogether.
    twice.loops = 2;
    twice.yoyo = true;
    tweens.ColorTo(*image, {1, 1, 1, 1}, 1.0f);
    // Started with no step in between, so the replaced tween never gets to write a colour.
    const auto fade = tweens.FadeTo(*image, 0.0f, 0.25f, twice);
    EXPECT_EQ(tweens.Count(), 1u);
    // The end of the first pass, where alpha turns round; the wide tolerance allows for a frame to
    // either side.
    world.RunFor(0.25);
    EXPECT_NEAR(image->color.a, 0, 0.1f);
    world.RunFor(0.3);
    EXPECT_EQ(image->color.a, 1);
    // Red was 0 after the blue tween above. Had the tween to white survived, it would have raised
    // red by now.
    EXPECT_EQ(image->color.r, 0);  // the fade left the colour alone
    EXPECT_FALSE(tweens.IsRunning(fade));
}

TEST_F(MotionTest, TweenComponentFromContentBobsForever) {
    auto& scene = Load(
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Player", "rect": { "size": [100, 100], "offset": [0, 50] }, "components": [
            { "type": "Tween", "property": "position", "to": [0, 20], "relative": true, "duration": 0.5,
              "ease": "InOutSine", "loops": 0, "yoyo": true },
            { "type": "Tween", "property": "alpha", "from": 0, "to": 1, "duration": 0.2, "ease": "Linear" },
            { "type": "Text", "text": "hi", "color": "#FFFFFF" } ] } ] } ] })");
    auto* player = scene.Find("Canvas/Player");
    world.RunFor(0.5);
    // The target is relative: the authored offset of 50 plus 20 gives 70 at the end of the first
    // pass, and the second pass returns to 50. InOutSine is flat at both ends, so a frame's error
    // stays small.
    EXPECT_NEAR(player->Rect().offset.y, 70, 0.5f);
    EXPECT_EQ(player->GetComponent<engine::Text>()->color.a, 1);
    world.RunFor(0.5);
    EXPECT_NEAR(player->Rect().offset.y, 50, 0.5f);
    // 11 s in all is 22 passes of 0.5 s, so a loop count of 0 in content means no end.
    world.RunFor(10);
    EXPECT_TRUE(player->GetComponent<engine::TweenAnimation>()->IsPlaying());
    player->SetActive(false);
    EXPECT_FALSE(player->GetComponent<engine::TweenAnimation>()->IsPlaying());
}

TEST_F(MotionTest, PopupScalesInWithOvershootAndFadesItsBackdropWhilePaused) {
    auto& scene = Load(
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Backdrop", "rect": { "stretch": true }, "components": [ { "type": "Image", "color": "#1D355799" } ] },
        { "name": "Panel", "active": false, "rect": { "size": [800, 600] }, "components": [
            { "type": "Image" }, { "type": "PopupAppear", "backdrop": "Canvas/Backdrop" } ] } ] } ] })");
    world.GetEngine().GetTime().timeScale = 0;
    auto* panel = scene.Find("Canvas/Panel");
    // Read before the panel is activated, because the popup then animates this alpha and must
    // bring it back to the same value.
    const float authored = scene.Find("Canvas/Backdrop")->GetComponent<engine::Image>()->color.a;
    panel->SetActive(true);
    float peak = 0;
    // Goes frame by frame because the overshoot is brief: looking only at the end would find a
    // scale of 1 and miss the peak.
    for (int frame = 0; frame < 18; ++frame) {
        world.Step();
        const auto list = engine::BuildDrawList(world.GetEngine());
        const auto* drawn = engine::FindDrawItem(list, "Canvas/Panel");
        ASSERT_TRUE(drawn);
        peak = std::max(peak, drawn->Scale().x);
    }
    EXPECT_GT(peak, 1.02f);  // the overshoot
    EXPECT_EQ(panel->GetTransform().LocalScale(), glm::vec3(1));
    EXPECT_NEAR(scene.Find("Canvas/Backdrop")->GetComponent<engine::Image>()->color.a, authored,
                1e-5f);
}

TEST_F(MotionTest, HeldButtonShrinksAndSpringsBack) {
    auto& scene = Load(
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Play", "rect": { "size": [400, 200] }, "components": [
            { "type": "Image" }, { "type": "Button" }, { "type": "ButtonPress" } ] } ] } ] })");
    auto* play = scene.Find("Canvas/Play");
    std::string error;
    auto script = engine::InputScript::Parse(
        R"([ { "at": 0.1, "do": "press", "x": 540, "y": 960 }, { "at": 0.5, "do": "release" } ])",
        &error);
    ASSERT_TRUE(script) << error;
    world.GetEngine().SetInputScript(std::move(*script));
    world.RunFor(0.4);
    // The button has been held for about 0.3 s here, long enough to settle at its pressed scale.
    EXPECT_NEAR(play->GetTransform().LocalScale().x, 0.92f, 1e-4f);
    // 0.9 s in all, 0.4 s after the release, by when the spring must have come to rest at exactly
    // 1.
    world.RunFor(0.5);
    EXPECT_EQ(play->GetTransform().LocalScale(), glm::vec3(1));
}

TEST_F(MotionTest, FloatingTextRisesFadesAndGoes) {
    auto& scene =
        Load(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ] } ] })");
    auto* canvas = scene.Find("Canvas");
    engine::FloatingText::Spawn(*canvas, "+5", {300, 400});
    world.Step();
    auto list = engine::BuildDrawList(world.GetEngine());
    const auto* start =
        engine::FindDrawItem(list, "Canvas/FloatingText", engine::DrawItem::Kind::Text);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text, "+5");
    // Copied out now, since start points into the list that is rebuilt below.
    const float y0 = start->Center().y;
    world.RunFor(0.4);
    list = engine::BuildDrawList(world.GetEngine());
    const auto* mid =
        engine::FindDrawItem(list, "Canvas/FloatingText", engine::DrawItem::Kind::Text);
    ASSERT_TRUE(mid);
    EXPECT_GT(mid->Center().y, y0 + 60);
    EXPECT_LT(mid->color.a, 1);
    world.RunFor(0.5);
    // The text is a child of the canvas, so an empty child list shows that it removed itself, not
    // merely that it faded out.
    EXPECT_EQ(canvas->Children().size(), 0u);
}

TEST_F(MotionTest, CameraShakeMovesTheCameraAndPutsItBack) {
    auto& scene = Load(
        R"({ "objects": [ { "name": "Main Camera", "tag": "MainCamera", "position": [1, 2, -10],
        "components": [ { "type": "Camera" }, { "type": "CameraShake", "strength": 0.5, "duration": 0.3 } ] } ] })");
    auto* cam = scene.Find("Main Camera");
    cam->GetComponent<engine::CameraShake>()->Shake();
    float furthest = 0;
    // Keeps the largest distance over several frames, as a single sample could catch the camera
    // near its rest position.
    for (int frame = 0; frame < 12; ++frame) {
        world.Step();
        furthest = std::max(
            furthest, glm::length(cam->GetTransform().LocalPosition() - glm::vec3(1, 2, -10)));
    }
    EXPECT_GT(furthest, 0.05f);
    // Up to 0.5 on each of two axes gives at most 0.5 * sqrt(2), about 0.707, along the diagonal.
    EXPECT_LE(furthest, 0.5f * std::sqrt(2.0f));
    world.RunFor(0.2);
    // Measured from the authored position, so an offset left over from the shake would show here.
    EXPECT_LT(glm::length(cam->GetTransform().LocalPosition() - glm::vec3(1, 2, -10)), 1e-5f);
}

}  // namespace
