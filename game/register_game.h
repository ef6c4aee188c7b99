#pragma once
#include "engine/fwd.h"
namespace game {
/// Registers every game type for content: what the game's scenes and tables may use.
void RegisterGameTypes(engine::Registry& registry);
}  // namespace game
