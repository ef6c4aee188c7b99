#pragma once
namespace engine {
class Registry;
}
namespace game {
/// Registers the spin wheel's components for content.
void RegisterSpinWheelTypes(engine::Registry& registry);
}  // namespace game
