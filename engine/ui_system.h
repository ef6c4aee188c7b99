#pragma once
// Pointer handling for the user interface: hit testing over the canvases and button taps.
// A press on a button arms it (the pressed tint shows while it is held); releasing over the
// same button clicks it, exactly as Button::Click does. The topmost raycast target under the
// pointer takes the touch, so a popup's backdrop blocks the buttons of the scenes under it.
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace engine {

class UiSystem : public EngineSystem {
public:
    void LateFrame(Engine& engine) override;

    /// The topmost raycast target under a screen point, or nullptr.
    SceneObject* HitTest(Engine& engine, glm::vec2 screenPoint) const;
    /// The button that a tap at the point would reach, or nullptr (blocked or none).
    Button* ButtonAt(Engine& engine, glm::vec2 screenPoint) const;
    /// The button held down right now, if any.
    Button* PressedButton() const { return pressed_.Get(); }

private:
    Ref<Button> pressed_;
};

/// Root canvases of the live scenes in drawing order.
std::vector<Canvas*> CanvasesInOrder(Engine& engine);

}  // namespace engine
