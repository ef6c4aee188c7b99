#pragma once
// Pointer handling for the user interface: hit testing over the canvases and button taps.
// A press on a button arms it (the pressed tint shows while it is held); releasing over the
// same button clicks it, exactly as Button::Click does. The topmost raycast target under the
// pointer takes the touch, so a popup's backdrop blocks the buttons of the scenes under it.
// A press inside a scroll view that moves past the view's dead zone becomes a drag of the view
// and disarms the button. Layout groups place their children before taps and drawing.
#include <optional>

#include "engine/core/draw_list.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"

namespace engine {

class LayoutGroup;
class ScrollRect;

class UiSystem : public EngineSystem {
public:
    void LateFrame(Engine& engine) override;
    void Render(Engine& engine) override;

    /// Places the children of every enabled layout group, inner groups first.
    void ApplyLayouts();
    /// Called by a layout group when it is enabled.
    void AddLayout(LayoutGroup& group);
    /// The scroll view being dragged, if any.
    ScrollRect* DraggedScroll() const { return dragging_ ? scroll_.Get() : nullptr; }

    /// The topmost raycast target under a screen point, or nullptr.
    SceneObject* HitTest(Engine& engine, glm::vec2 screenPoint) const;
    /// The button that a tap at the point would reach, or nullptr (blocked or none).
    Button* ButtonAt(Engine& engine, glm::vec2 screenPoint) const;
    /// The button held down right now, if any.
    Button* PressedButton() const { return pressed_.Get(); }

private:
    void HandleDrag(Engine& engine, glm::vec2 p);
    /// ApplyLayouts, unless nothing was written since the last pass.
    void LayOut(Engine& engine);
    Ref<Button> pressed_;
    Ref<ScrollRect> scroll_;  ///< the view under the press, until release
    glm::vec2 pressPoint_{0.0f}, lastPoint_{0.0f};
    bool dragging_ = false;
    std::vector<Ref<LayoutGroup>> layouts_;
    std::optional<ScreenInputs> laidOutFrom_;  ///< after the last pass and its own writes
};

/// Root canvases of the live scenes in drawing order.
std::vector<Canvas*> CanvasesInOrder(Engine& engine);
/// Whether taps can land on the object itself (an enabled image or text that is a raycast target).
bool IsRaycastTarget(const SceneObject& o);
/// Whether `upper` is drawn over `lower`: on a later canvas, or later on the same one and not a
/// part of `lower`. Objects off every canvas are over nothing.
bool DrawnOver(Engine& engine, const SceneObject& upper, const SceneObject& lower);

}  // namespace engine
