#pragma once
// A button's behaviour: whether it takes taps and what a tap calls. Drawing and hit testing
// belong to the presentation layer, which calls Click() exactly as a tap does.
#include "engine/actions.h"
#include "engine/component.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;
    ActionList onClick;

    /// A tap: calls onClick when the button is active, enabled and interactable.
    /// Returns whether it did.
    bool Click();
};

}  // namespace engine
