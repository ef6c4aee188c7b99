#pragma once
namespace engine {
class Registry;
}

namespace game {

/// The user-interface shell's content types: button actions and back buttons.
void RegisterUiTypes(engine::Registry& r);

}  // namespace game
