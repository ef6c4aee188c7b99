/*
 * Turns text into integers, draws weighted random ids and maps points between world and screen
 * through the main camera. No state is kept between calls. The camera functions look the camera up
 * each time, and that lookup logs the error when there is none, so each caller only has to pick
 * its own fallback value.
 */
#include "game/foundations/utilities.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/core/camera.h"
#include "engine/core/random.h"
#include "engine/log.h"

namespace game {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

engine::Camera* MainCamera() {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) engine::Log::Error("No camera tagged MainCamera is active");
    return camera;
}

}  // namespace

int Utilities::StringToInt(std::string_view toParse) {
    std::string_view s = toParse;
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    // from_chars takes a '-' but not a '+'; a '+' must not be followed by another sign.
    if (!s.empty() && s.front() == '+' && (s.size() == 1 || s[1] != '-')) s.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up: "12abc" stops at the 'a', and "3000000000" sets ec because
    // it does not fit 32 bits. Both give 0.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        engine::Log::Error("Cannot parse {0} to int! Returning 0", toParse);
        return 0;
    }
    return value;
}

bool Utilities::InScreenBounds(glm::vec3 position, std::string_view axis) {
    // An unknown axis counts as on screen, while a missing camera below counts as off screen.
    if (axis != "x" && axis != "y") {
        engine::Log::Error("Not valid input! Returning true");
        return true;
    }
    const engine::Camera* camera = MainCamera();
    if (!camera) return false;
    const glm::vec3 viewport = camera->WorldToViewportPoint(position);
    const float v = axis == "x" ? viewport.x : viewport.y;
    return v >= 0.0f && v <= 1.0f;
}

glm::vec3 Utilities::ClampToScreen(glm::vec3 position, bool /*use3DCam*/) {
    const engine::Camera* camera = MainCamera();
    if (!camera) return position;
    glm::vec3 viewport = camera->WorldToViewportPoint(position);
    viewport.x = std::clamp(viewport.x, 0.0f, 1.0f);
    viewport.y = std::clamp(viewport.y, 0.0f, 1.0f);
    // viewport.z was not clamped, so the way back restores the original depth.
    return camera->ViewportToWorldPoint(viewport);
}

glm::vec2 Utilities::GetScreenToWorld(glm::vec2 screenPoint) {
    const engine::Camera* camera = MainCamera();
    if (!camera) return glm::vec2(0.0f);
    // A 2D point has no depth: the camera's near plane is as good as any for orthographic views.
    const glm::vec3 world =
        camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera->nearClipPlane});
    return {world.x, world.y};
}

std::string Utilities::RandomizeData(const std::vector<std::string>& ids,
                                     const std::vector<float>& chances) {
    const size_t count = std::min(ids.size(), chances.size());
    float sum = 0;
    for (size_t i = 0; i < count; ++i) sum += chances[i];
    // With weights 1, 3, 1 the sum is 5. A draw of 3.5 fails against 1 and drops to 2.5, which is
    // below 3, so the second id wins. A weight of 0 is never picked, and if all weights are 0 the
    // loop falls through to "".
    float r = engine::Random::Global().Range(0.0f, sum);
    for (size_t i = 0; i < count; ++i) {
        if (r < chances[i]) return ids[i];
        r -= chances[i];
    }
    return "";
}

}  // namespace game
