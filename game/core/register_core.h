#pragma once
namespace engine {
class Registry;
}
namespace game {
/// Registers the application core's records, tables and components for content.
void RegisterCoreTypes(engine::Registry& registry);
}  // namespace game
