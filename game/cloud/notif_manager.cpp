/*
 * Chooses which of the scene's notifications to schedule and reports the one that opened the app.
 * Start resets: the opened notification is reported, then everything is cancelled. ScheduleNotifs
 * later fills the schedule again for the login state at that moment, and does not follow changes
 * until it is called again.
 */
#include "game/cloud/notif_manager.h"

#include "engine/content/reflect.h"
#include "game/cloud/cloud_manager.h"
#include "game/rewards/tvl_manager.h"

namespace game {

void NotifManager::Register(engine::Registry& r) {
    engine::RegisterEnum<NotifTarget>(r, "NotifTarget",
                                      {{"All", NotifTarget::All},
                                       {"LoggedIn", NotifTarget::LoggedIn},
                                       {"LoggedOut", NotifTarget::LoggedOut}});
    engine::RegisterRecord<NotifInfo>(r, "NotifInfo")
        .Field("title", &NotifInfo::title)
        .Field("text", &NotifInfo::text)
        .Field("channel", &NotifInfo::channel)
        .Field("analyticsEvent", &NotifInfo::analyticsEvent)
        .Field("daysToTrigger", &NotifInfo::daysToTrigger)
        .Field("timeTrigger", &NotifInfo::timeTrigger)
        .Field("repeatInterval", &NotifInfo::repeatInterval)
        .Field("targetAudience", &NotifInfo::targetAudience)
        .Field("isRepeating", &NotifInfo::isRepeating)
        .Field("useUTC", &NotifInfo::useUTC);
    engine::RegisterComponent<NotifManager>(r, "NotifManager")
        .Field("notifications", &NotifManager::notifications);
}

void NotifManager::Start() {
    BaseManager<NotifManager>::Start();
    handler = LocalNotifHandler();
    ResetNotifs();
}

void NotifManager::ResetNotifs() {
    // This call comes back into TriggerAnalytics through NotifManager::Instance(), so the list
    // must already be loaded here.
    handler.OnResume();
    handler.CancelAll();
}

void NotifManager::ScheduleNotifs() {
    // Clearing first lets this be called again after a login or logout without leaving entries of
    // the former audience behind.
    handler.CancelAll();
    const bool loggedIn = IsLoggedIn();
    for (const NotifInfo& info : notifications) {
        // With a player logged in, All and LoggedIn entries pass and LoggedOut ones are skipped.
        const bool due = info.targetAudience == NotifTarget::All ||
                         (info.targetAudience == NotifTarget::LoggedIn && loggedIn) ||
                         (info.targetAudience == NotifTarget::LoggedOut && !loggedIn);
        if (due) handler.ScheduleNotif(info);
    }
}

void NotifManager::TriggerAnalytics(const std::string& channel) {
    // An empty channel would otherwise match the first entry that has no channel set.
    if (channel.empty()) return;
    for (const NotifInfo& info : notifications) {
        if (info.channel != channel) continue;
        if (CloudManager* cloud = CloudManager::Instance()) cloud->LogEvent(info.analyticsEvent);
        // The search ends at the first match even when there is no cloud manager, so entries that
        // share a channel report only the first one's event.
        return;
    }
}

bool NotifManager::IsLoggedIn() const {
    const TVLManager* tvl = TVLManager::FindInstance();
    // Without a TVLManager the player counts as logged out, so LoggedOut entries are the ones
    // scheduled beside All.
    return tvl && tvl->LoggedIn();
}

}  // namespace game
