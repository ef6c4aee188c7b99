/*
 * Runs onClick for a tap when the button can take one.
 */
#include "engine/button.h"

namespace engine {

bool Button::Click() {
    if (!IsActiveAndEnabled() || !interactable) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
