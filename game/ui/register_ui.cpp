#include "game/ui/register_ui.h"

#include "game/ui/add_as_back_button.h"
#include "game/ui/button_func.h"
#include "game/ui/main_menu_controller.h"
#include "game/ui/spins_display.h"

namespace game {

void RegisterUiTypes(engine::Registry& r) {
    ButtonFunc::Register(r);
    AddAsBackButton::Register(r);
    MainMenuController::Register(r);
    SpinsDisplay::Register(r);
    EquippedSkinDisplay::Register(r);
}

}  // namespace game
