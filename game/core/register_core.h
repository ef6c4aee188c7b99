#pragma once
#include "engine/fwd.h"
namespace game {
/// Registers the application core's records, tables and components for content.
void RegisterCoreTypes(engine::Registry& registry);
}  // namespace game
