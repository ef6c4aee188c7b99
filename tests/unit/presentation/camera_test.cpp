// Camera conversions the game's screen tests rely on: round trips and the screen's corners.
#include "engine/core/camera.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

// Checks that a camera turns screen points into world points and back without loss, and that the
// screen's corners span the view its settings call for. Each test runs once per projection kind:
// Load() writes the kind into a one-camera scene, loads it and hands back the main camera, on a
// screen taken to be 1080 x 1920.
struct CameraCase {
    const char* name;
    bool orthographic;
};

class CameraTest : public ::testing::TestWithParam<CameraCase> {
protected:
    // The doubled braces are fmt escapes for literal JSON braces; the single {} takes the bool,
    // which fmt prints as true or false, both valid JSON.
    engine::Camera& Load() {
        world.AddScene(
            "Cam",
            fmt::format(
                R"({{ "objects": [ {{ "name": "Main Camera", "tag": "MainCamera", "position": [1, 2, -10],
            "components": [ {{ "type": "Camera", "orthographic": {}, "orthographicSize": 8, "fieldOfView": 60 }} ] }} ] }})",
                GetParam().orthographic));
        world.LoadScene("Cam");
        return *engine::Camera::Main();
    }
    testing_support::TestWorld world;
};

TEST_P(CameraTest, ScreenWorldAndViewportRoundTrip) {
    engine::Camera& cam = Load();
    // Screen z is the distance in front of the camera; the third point uses 4, so the round trip
    // is not tied to one depth.
    for (glm::vec3 screen :
         {glm::vec3(0, 0, 10), glm::vec3(1080, 1920, 10), glm::vec3(300, 1500, 4)}) {
        const glm::vec3 world = cam.ScreenToWorldPoint(screen);
        const glm::vec3 back = cam.WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, screen.x, 1e-2f);
        EXPECT_NEAR(back.y, screen.y, 1e-2f);
        EXPECT_NEAR(back.z, screen.z, 1e-3f);
        const glm::vec3 viewport = cam.WorldToViewportPoint(world);
        EXPECT_NEAR(viewport.x, screen.x / 1080.0f, 1e-4f);
        EXPECT_NEAR(viewport.y, screen.y / 1920.0f, 1e-4f);
    }
    // The screen centre lies straight ahead of the camera.
    const glm::vec3 centre = cam.ScreenToWorldPoint({540, 960, 10});
    EXPECT_NEAR(centre.x, 1.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 2.0f, 1e-4f);
}

TEST_P(CameraTest, ScreenCornersSpanTheView) {
    engine::Camera& cam = Load();
    const glm::vec3 lo = cam.ScreenToWorldPoint({0, 0, 10}),
                    hi = cam.ScreenToWorldPoint({1080, 1920, 10});
    // Ortho: 8 units up and down; perspective at 10 units: 10 tan(30 degrees) = 5.77.
    const float half = GetParam().orthographic ? 8.0f : 10.0f * std::tan(glm::radians(30.0f));
    // The full height is 16 units in orthographic and about 11.55 in perspective; the width
    // follows from the aspect, 16 * 0.5625 = 9 in orthographic.
    EXPECT_NEAR(hi.y - lo.y, 2 * half, 1e-3f);
    EXPECT_NEAR((hi.x - lo.x) / (hi.y - lo.y), 1080.0f / 1920.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CameraTest,
                         ::testing::Values(CameraCase{"Orthographic", true},
                                           CameraCase{"Perspective", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CameraCase.
void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace
