#pragma once
#include "engine/fwd.h"
namespace engine {
/// Registers the engine's own component types (Camera, Button) for content.
void RegisterEngineTypes(Registry& registry);
}  // namespace engine
