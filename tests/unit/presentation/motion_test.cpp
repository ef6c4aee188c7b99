// Particles and tweens: what effects and scene variants rely on.
#include <gtest/gtest.h>

#include "engine/particles.h"
#include "engine/tween.h"
#include "tests/support/test_world.h"

namespace {

class MotionTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(ps->ParticleCount(), 12);
    EXPECT_TRUE(ps->IsPlaying());
    world.RunFor(0.45);
    EXPECT_EQ(ps->ParticleCount(), 0);  // lifetimes are at most 0.4 s
    EXPECT_TRUE(ps->IsPlaying());       // still within its duration
    world.RunFor(0.1);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(MotionTest, LoopingSystemBurstsEveryCycle) {
    auto& scene = Load(R"({ "objects": [ { "name": "Sparkles", "components": [
        { "type": "ParticleSystem", "looping": true, "duration": 0.3, "burstCount": 5, "startLifetime": 1 } ] } ] })");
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
    engine::Destroy(scene.Find("Gone"));
    world.RunFor(1.05);
    EXPECT_EQ(sky->textureOffset, glm::vec2(0.5f, 0.25f));
    EXPECT_EQ(tweens.Count(), 0u);
}

}  // namespace
