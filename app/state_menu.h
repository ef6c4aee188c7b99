#pragma once
// The main menu's and the store's part of the state dump.
#include "engine/core/engine.h"
#include "platform/json.h"

namespace app {

/// `badges` (`wheel`, `store`, `loggedOff`: shown or not; all false without a menu),
/// `menuServerDataRead` (the once-per-run server reads are done) and `catalogue` (the working
/// catalogue: id, cost, costType and the quantity a purchase grants).
void DescribeMenu(engine::Engine& engine, platform::Json& state);

}  // namespace app
