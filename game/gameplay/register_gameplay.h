#pragma once
namespace engine {
class Registry;
}
namespace game {
/// Registers the gameplay records, tables and components for content.
void RegisterGameplayTypes(engine::Registry& registry);
}  // namespace game
