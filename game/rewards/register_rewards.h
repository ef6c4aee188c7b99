#pragma once
namespace engine {
class Registry;
}
namespace game {
/// Registers the partner rewards' components for content.
void RegisterRewardTypes(engine::Registry& registry);
}  // namespace game
