#pragma once
// One local notification as the scene sets it, and the thin layer over the phone's local
// notification service (platform/notifications.h) that schedules it.
#include <string>

namespace game {

enum class NotifTarget : int { All = 0, LoggedIn = 1, LoggedOut = 2 };

struct NotifInfo {
    std::string title;
    std::string text;
    std::string channel;  ///< also links an opened notification back to its entry
    std::string analyticsEvent;
    int daysToTrigger = 0;
    int timeTrigger = 0;  ///< hour of the day, 0 to 23
    int repeatInterval = 0;
    NotifTarget targetAudience = NotifTarget::All;
    bool isRepeating = false;
    bool useUTC = false;
};

class LocalNotifHandler {
public:
    static constexpr const char* kLargeIcon = "large_game_icon_1";
    static constexpr const char* kIntentData = "local";

    /// Reports the notification whose tap opened the app, once per launch.
    void OnResume();
    /// Cancels every notification of the app, scheduled or shown.
    void CancelAll();
    void ScheduleNotif(const NotifInfo& notifInfo);
};

}  // namespace game
