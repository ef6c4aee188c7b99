#pragma once
#include "engine/fwd.h"

namespace game {

/// The user-interface shell's content types: button actions and back buttons.
void RegisterUiTypes(engine::Registry& r);

}  // namespace game
