#pragma once
#include "engine/fwd.h"
namespace game {
/// Registers the economy's records, tables and components for content, and the managers
/// that the save store hands the player record to.
void RegisterEconomyTypes(engine::Registry& registry);
}  // namespace game
