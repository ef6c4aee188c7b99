#pragma once
#include "engine/fwd.h"
namespace game {
/// Registers the cloud components for content.
void RegisterCloudTypes(engine::Registry& registry);
}  // namespace game
