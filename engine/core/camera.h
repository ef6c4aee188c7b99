#pragma once
// A camera: orthographic for the 2D look, perspective for the 3D look. It looks along its
// transform's +z axis with +y up. Conversions between world, viewport (0..1 across the screen,
// z = distance in front of the camera) and screen points (pixels, origin bottom left).
// Only the main camera draws the world.
#include <glm/glm.hpp>

#include "engine/content/prefab.h"
#include "engine/core/component.h"

namespace engine {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;  ///< half the view height, in world units
    float fieldOfView = 60;      ///< vertical, degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    /// The enabled camera tagged "MainCamera" in the live scenes, or nullptr.
    static Camera* Main();

    void AddDrawnState(DrawnState& state) const override;

    float Aspect() const;
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 ScreenToViewportPoint(glm::vec3 screen) const;
    glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;
};

}  // namespace engine
