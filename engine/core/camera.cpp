/*
 * Converts points between world, viewport and screen, and finds the camera the world is drawn
 * through. A world point is moved into the camera's frame and divided by the half extents of the
 * view at its depth; the way back multiplies by the same extents. Nothing is cached, so a
 * conversion follows the current transform, fields and screen size.
 */
#include "engine/core/camera.h"

#include <cmath>

#include "engine/core/drawn_state.h"
#include "engine/core/engine.h"

namespace engine {

// The camera's position and rotation are left out because writes to transforms are counted
// separately.
void Camera::AddDrawnState(DrawnState& state) const {
    state.Add(orthographic).Add(orthographicSize).Add(fieldOfView).Add(nearClipPlane);
    state.Add(farClipPlane).Add(backgroundColor);
}

Camera* Camera::Main() {
    // The predicate accepts only a Camera, which is what makes the static_cast valid.
    return static_cast<Camera*>(Engine::Current().FindComponent([](Component& c) {
        auto* cam = dynamic_cast<Camera*>(&c);
        return cam && cam->IsActiveAndEnabled() && cam->GetObject().CompareTag("MainCamera");
    }));
}

float Camera::Aspect() const {
    const glm::ivec2 size = Engine::Current().ScreenSize();
    return size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const Transform& t = GetTransform();
    const glm::vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    float halfHeight = orthographicSize;
    // The view widens with distance: at 60 degrees, a point 10 units ahead gets a half height of
    // about 5.77.
    if (!orthographic) halfHeight = local.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * Aspect();
    // A perspective point level with the camera has no extent to divide by, so it maps to the
    // centre.
    if (halfHeight == 0) return {0.5f, 0.5f, local.z};
    return {(local.x / halfWidth + 1.0f) * 0.5f, (local.y / halfHeight + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    const Transform& t = GetTransform();
    float halfHeight = orthographicSize;
    // In perspective a z of 0 yields the camera's own position, whatever x and y are.
    if (!orthographic) halfHeight = viewport.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * Aspect();
    const glm::vec3 local{(viewport.x * 2.0f - 1.0f) * halfWidth,
                          (viewport.y * 2.0f - 1.0f) * halfHeight, viewport.z};
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 screen) const {
    const glm::vec2 size = Engine::Current().ScreenSize();
    return {screen.x / size.x, screen.y / size.y, screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
    const glm::vec2 size = Engine::Current().ScreenSize();
    return {viewport.x * size.x, viewport.y * size.y, viewport.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

}  // namespace engine
