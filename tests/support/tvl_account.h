#pragma once
// Links an account in the TVL manager without the Tavlo app, for tests whose subject is what
// a logged-in player's game does rather than the login itself.
#include <string>

#include "game/rewards/tvl_manager.h"

namespace game {

struct TVLManagerTestAccess {
    static void LogIn(const std::string& id) {
        TVLManager::Instance()->accountId = TVLAccountData{id};
    }
};

}  // namespace game
