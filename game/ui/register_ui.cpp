#include "game/ui/register_ui.h"

#include "game/ui/add_as_back_button.h"
#include "game/ui/button_func.h"

namespace game {

void RegisterUiTypes(engine::Registry& r) {
    ButtonFunc::Register(r);
    AddAsBackButton::Register(r);
}

}  // namespace game
