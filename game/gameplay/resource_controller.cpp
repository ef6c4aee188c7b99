/*
 * Clamps a resource value into its range and, as a separate step, pushes the stored value and
 * maximum to the linked display.
 */
#include "game/gameplay/resource_controller.h"

#include "engine/content/reflect.h"
#include "game/gameplay/resource_display.h"

namespace game {

void ResourceController::Register(engine::Registry& r) {
    engine::RegisterComponent<ResourceController>(r, "ResourceController")
        .Field("maxVal", &ResourceController::maxVal)
        .Field("currVal", &ResourceController::currVal)
        .Field("resourceDisplay", &ResourceController::resourceDisplay);
}

void ResourceController::SetCurrVal(float value) {
    // With maxVal 5 a value of 7 becomes 5; with maxVal 0 the upper check is off and 7 is stored
    // as it is.
    if (value >= maxVal && maxVal > 0) {
        currVal = maxVal;
    } else if (value <= 0) {
        currVal = 0;
    } else {
        currVal = value;
    }
}

void ResourceController::ResourceStart() {
    RefreshDisplay();
}

void ResourceController::RefreshDisplay() {
    if (ResourceDisplay* display = resourceDisplay.Get()) display->DisplayResource(currVal, maxVal);
}

}  // namespace game
