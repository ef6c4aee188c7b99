#pragma once
#include "engine/fwd.h"
namespace game {
/// Registers the advertising components and their fields for content.
void RegisterAdTypes(engine::Registry& registry);
}  // namespace game
