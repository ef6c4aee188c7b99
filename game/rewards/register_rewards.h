#pragma once
#include "engine/fwd.h"
namespace game {
/// Registers the partner rewards' components for content.
void RegisterRewardTypes(engine::Registry& registry);
}  // namespace game
