#pragma once
// Links an account in the TVL manager without the Tavlo app, for tests whose subject is what
// a logged-in player's game does rather than the login itself.
#include <string>

#include "game/cloud/cloud_manager.h"
#include "game/rewards/tvl_manager.h"

namespace game {

struct CloudManagerTestAccess {
    /// As if the account's cloud copy had been loaded in this run: its saves go out.
    static void MarkLoaded(const std::string& id) {
        if (CloudManager* cloud = CloudManager::FindInstance()) cloud->loadedAccount = id;
    }
};

struct TVLManagerTestAccess {
    static void LogIn(const std::string& id) {
        TVLManager::Instance()->accountId = TVLAccountData{id};
        CloudManagerTestAccess::MarkLoaded(id);
    }
};

}  // namespace game
