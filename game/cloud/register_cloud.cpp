/*
 * Passes the registry to the register functions of CloudManager and NotifManager in turn.
 */
#include "game/cloud/register_cloud.h"

#include "game/cloud/cloud_manager.h"
#include "game/cloud/notif_manager.h"

namespace game {

void RegisterCloudTypes(engine::Registry& r) {
    CloudManager::Register(r);
    NotifManager::Register(r);
}

}  // namespace game
