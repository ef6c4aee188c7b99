#pragma once
// A scroll view: put it on the viewport (an object with a RectMask and a raycast Image) and
// point `content` at its one moving child. Dragging anywhere on the viewport moves the content
// once the pointer has left a small dead zone; that cancels the button press the drag began
// on, so a flick through a list never taps a row. Let go, the content glides on and slows
// (inertia). The content never leaves the viewport's edges: a list shorter than its viewport
// sits at the top (or the left).
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fwd.h"

namespace engine {

class ScrollRect : public Component {
public:
    Ref<SceneObject> content;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  ///< speed kept after a second of gliding
    float dragThreshold = 24;         ///< reference pixels of the dead zone

    /// Called by the UI as the pointer drags: a step in screen pixels.
    void BeginDrag();
    void DragBy(glm::vec2 screenDelta, float seconds);
    void EndDrag();
    bool IsDragging() const { return dragging_; }
    /// Content speed in reference pixels per second.
    glm::vec2 Velocity() const { return velocity_; }
    /// Scrolled distance from the top left, in reference pixels.
    glm::vec2 ScrollOffset() const;
    /// Moves the content by reference pixels (kept inside the edges).
    void ScrollBy(glm::vec2 delta);

    void Update() override;

    static void Register(Registry& r);

private:
    glm::vec2 Clamp(glm::vec2 delta) const;
    bool dragging_ = false;
    glm::vec2 velocity_{0.0f};
    double lastMove_ = 0;  ///< unscaled time of the drag's last step
};

}  // namespace engine
