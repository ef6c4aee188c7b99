/*
 * Registers the user-interface components with the engine's registry, handing the same registry to
 * one Register function after another; each of those names the fields and methods its component
 * exposes for binding.
 */
#include "game/ui/register_ui.h"

#include "game/ui/add_as_back_button.h"
#include "game/ui/button_func.h"
#include "game/ui/equipped_skin_display.h"
#include "game/ui/main_menu_controller.h"
#include "game/ui/popup_controllers.h"
#include "game/ui/settings_controller.h"
#include "game/ui/toggler.h"

namespace game {

void RegisterUiTypes(engine::Registry& r) {
    ButtonFunc::Register(r);
    AddAsBackButton::Register(r);
    MainMenuController::Register(r);
    EquippedSkinDisplay::Register(r);
    Toggler::Register(r);
    SettingsController::Register(r);
    RatingController::Register(r);
    MessagePopupController::Register(r);
    NoConnectController::Register(r);
}

}  // namespace game
