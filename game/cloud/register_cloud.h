#pragma once
namespace engine {
class Registry;
}
namespace game {
/// Registers the cloud components for content.
void RegisterCloudTypes(engine::Registry& registry);
}  // namespace game
