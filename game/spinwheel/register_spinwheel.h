#pragma once
namespace engine {
class Registry;
}
namespace game {
/// The spin wheel's content types.
void RegisterSpinWheelTypes(engine::Registry& registry);
}  // namespace game
