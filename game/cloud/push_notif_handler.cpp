/*
 * Logs an analytics event when a push data pair has the wheel reminder's key, provided a
 * CloudManager exists.
 */
#include "game/cloud/push_notif_handler.h"

#include "game/cloud/cloud_manager.h"

namespace game {

void PushNotifHandler::ProcessNotifData(const PushNotifData& received) {
    if (received.key != "wheelReturn") return;
    if (CloudManager* cloud = CloudManager::Instance()) cloud->LogEvent("tapWheelNotif");
}

}  // namespace game
