/*
 * Runs a button's actions only while it can take taps, and adds its look-changing fields to the
 * drawn state.
 */
#include "engine/ui/button.h"

#include "engine/core/drawn_state.h"

namespace engine {

void Button::AddDrawnState(DrawnState& state) const {
    state.Add(interactable).Add(pressedColor).Add(disabledColor);
}

bool Button::Click() {
    if (!IsActiveAndEnabled() || !interactable) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
