#pragma once
#include "engine/fwd.h"
namespace game {
/// Registers the gameplay records, tables and components for content.
void RegisterGameplayTypes(engine::Registry& registry);
}  // namespace game
