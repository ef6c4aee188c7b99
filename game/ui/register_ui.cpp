/*
 * Hands one registry to the Register function of each component type in turn, two of them from
 * game/foundations. The types describe their own fields and methods there, so a new component
 * needs only its include and its call added here.
 */
#include "game/ui/register_ui.h"

#include "game/foundations/count_up_text.h"
#include "game/foundations/currency_flight.h"
#include "game/ui/add_as_back_button.h"
#include "game/ui/button_func.h"
#include "game/ui/debug_button_func.h"
#include "game/ui/debug_display_func.h"
#include "game/ui/developer_content.h"
#include "game/ui/equipped_skin_display.h"
#include "game/ui/main_menu_controller.h"
#include "game/ui/pause_panel.h"
#include "game/ui/popup_controllers.h"
#include "game/ui/settings_controller.h"
#include "game/ui/toggler.h"

namespace game {

void RegisterUiTypes(engine::Registry& r) {
    CountUpText::Register(r);
    CurrencyFlight::Register(r);
    ButtonFunc::Register(r);
    AddAsBackButton::Register(r);
    MainMenuController::Register(r);
    EquippedSkinDisplay::Register(r);
    Toggler::Register(r);
    SettingsController::Register(r);
    // Also registers the RateState enum, which has no call of its own in this list.
    RatingController::Register(r);
    MessagePopupController::Register(r);
    NoConnectController::Register(r);
    PausePanel::Register(r);
    // Registered whatever DeveloperContent::enabled says; that switch is read later, when the
    // component starts.
    DeveloperContent::Register(r);
    DebugButtonFunc::Register(r);
    DebugDisplayFunc::Register(r);
}

}  // namespace game
