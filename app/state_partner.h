#pragma once
#include "engine/core/engine.h"
#include "platform/json.h"

namespace app {

/// The partner account's part of --dump-state: loggedIn, accountId, savedTVL, expirationDate,
/// tvlCap, isRewarding, payments (the payment journal: id, purpose, amount and state
/// pending|paid|refused|unconfirmed of each) and partnerRequests (method and path of each
/// request sent, in order).
void DescribePartner(engine::Engine& engine, platform::Json& state);

}  // namespace app
