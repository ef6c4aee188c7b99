#pragma once
namespace engine {
class Registry;
/// Registers the engine's own component types (Camera, Button) for content.
void RegisterEngineTypes(Registry& registry);
}  // namespace engine
