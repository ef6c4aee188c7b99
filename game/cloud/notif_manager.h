#pragma once
// Local notifications that bring the player back, from the list set in the boot scene: which
// are scheduled follows the Tavlo login (all players, logged-in players, logged-out players).
// Every launch starts with none pending; a login attempt or a logout schedules them. The
// notification whose tap opened the app is reported as its entry's analytics event.
#include <string>
#include <vector>

#include "engine/fwd.h"
#include "game/cloud/local_notif_handler.h"
#include "game/foundations/base_manager.h"

namespace game {

class NotifManager : public BaseManager<NotifManager> {
public:
    std::vector<NotifInfo> notifications;  ///< in the order they are scheduled

    void Start() override;

    /// Cancels everything and schedules the entries for the current audience.
    void ScheduleNotifs();
    /// Reports the notification that opened the app, then cancels everything.
    void ResetNotifs();
    /// Logs the analytics event of the first entry on `channel`.
    void TriggerAnalytics(const std::string& channel);
    bool IsLoggedIn() const;

    static void Register(engine::Registry& r);

private:
    LocalNotifHandler handler;
};

}  // namespace game
