#pragma once
namespace engine {
class Registry;
}
namespace game {
/// Registers every game type for content: what the game's scenes and tables may use.
void RegisterGameTypes(engine::Registry& registry);
}  // namespace game
