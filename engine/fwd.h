#pragma once
// The engine's types that headers name without needing their definitions.
namespace engine {
class Component;
class Engine;
class Registry;
class SceneObject;
}  // namespace engine
