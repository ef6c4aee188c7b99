#pragma once
// A button's behaviour: whether it takes taps and what a tap calls. Drawing and hit testing
// belong to the presentation layer, which calls Click() exactly as a tap does.
#include "engine/content/prefab.h"
#include "engine/core/actions.h"
#include "engine/core/component.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;
    ActionList onClick;
    /// Tints of the button's image while held and while not interactable.
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// A tap: calls onClick when the button is active, enabled and interactable.
    /// Returns whether it did.
    bool Click();
    void AddDrawnState(DrawnState& state) const override;
};

}  // namespace engine
