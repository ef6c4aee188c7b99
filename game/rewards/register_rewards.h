#pragma once
namespace engine {
class Registry;
}
namespace game {
/// Registers the partner-reward components for content.
void RegisterRewardTypes(engine::Registry& registry);
}  // namespace game
