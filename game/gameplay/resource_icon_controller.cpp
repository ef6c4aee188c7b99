/*
 * Switches an icon's image between its empty and filled sprites and remembers which state was
 * asked for.
 */
#include "game/gameplay/resource_icon_controller.h"

#include "engine/content/reflect.h"

namespace game {

void ResourceIconController::Register(engine::Registry& r) {
    engine::RegisterComponent<ResourceIconController>(r, "ResourceIconController")
        .Field("icon", &ResourceIconController::icon)
        .Field("emptyIcon", &ResourceIconController::emptyIcon)
        .Field("filledIcon", &ResourceIconController::filledIcon);
}

void ResourceIconController::Initialize(bool empty) {
    // Kept even when no image is linked, so the flag still tells the state.
    isEmpty = empty;
    if (engine::Image* image = icon.Get()) image->sprite = empty ? emptyIcon : filledIcon;
}

}  // namespace game
