/*
 * Passes local notifications to the platform service: it reports the one that opened the app,
 * cancels them all, or turns a NotifInfo into a scheduled entry. The handler has no fields, and
 * each call builds its own service object on the same JSON path. An opened notification goes back
 * to NotifManager by its channel, which finds the analytics event there.
 */
#include "game/cloud/local_notif_handler.h"

#include <ctime>

#include "engine/core/engine.h"
#include "engine/log.h"
#include "game/cloud/notif_manager.h"
#include "platform/notifications.h"

namespace game {
namespace {

platform::LocalNotifications Service() {
    const auto folder = engine::Engine::HasCurrent() ? engine::Engine::Current().Config().dataFolder
                                                     : std::filesystem::path();
    // Without a data folder (benchmarks, tools) there is nowhere to keep them.
    return platform::LocalNotifications(folder.empty() ? folder : folder / "notifications.json");
}

}  // namespace

void LocalNotifHandler::OnResume() {
    const auto opened = Service().TakeOpenedNotification();
    if (!opened) return;
    engine::Log::Info("App opened by {0} {1}", opened->title, opened->text);
    if (NotifManager* notifs = NotifManager::Instance()) notifs->TriggerAnalytics(opened->channel);
}

void LocalNotifHandler::CancelAll() {
    std::string error;
    if (!Service().CancelAll(&error))
        engine::Log::Error("Unable to cancel notifications: {0}", error);
}

void LocalNotifHandler::ScheduleNotif(const NotifInfo& info) {
    platform::LocalNotification n;
    n.title = info.title;
    n.text = info.text;
    // The fire time is worked out from the clock at this call, so scheduling the same entry later
    // gives a later base for daysToTrigger.
    n.fireTime =
        platform::FireTime(std::time(nullptr), info.daysToTrigger, info.timeTrigger, info.useUTC);
    n.utc = info.useUTC;
    // The interval counts only when isRepeating is set: an entry with repeatInterval 7 and
    // isRepeating false is passed on with 0.
    n.repeatDays = info.isRepeating ? info.repeatInterval : 0;
    n.largeIcon = kLargeIcon;
    n.intentData = kIntentData;
    n.channel = info.channel;
    std::string error;
    if (!Service().Schedule(n, &error))
        engine::Log::Error("Unable to schedule notification {0}: {1}", info.title, error);
}

}  // namespace game
