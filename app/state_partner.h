#pragma once
#include "engine/engine.h"
#include "platform/json.h"

namespace app {

/// The partner account's part of --dump-state: loggedIn, accountId, savedTVL, expirationDate,
/// tvlCap, isRewarding and partnerRequests (method and path of each request sent, in order).
void DescribePartner(engine::Engine& engine, platform::Json& state);

}  // namespace app
