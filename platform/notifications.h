#pragma once
// Local notifications, as the desktop keeps them: the pending ones are a JSON list in a file of
// the data folder (title, text, fire time, repeat, channel, icon, intent data), in the order
// they were scheduled. The notification whose tap opened the app is named on the command line
// (--opened-from-notification CHANNEL) and reported once per launch.
//
// A fire time is a wall-clock time either in UTC or in the machine's local time zone, as each
// notification says; FireTime() builds one from today's date.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

namespace platform {

struct LocalNotification {
    std::string title;
    std::string text;
    std::string channel;
    std::string largeIcon;
    std::string intentData;
    std::string fireTime;  ///< "2026-12-26T18:00:00" wall-clock time in `timeZone`
    bool utc = false;      ///< the fire time is UTC; else the local time zone
    int repeatDays = 0;    ///< days between showings; 0: once
};

/// Today's date (in UTC, or in the local time zone) at `hour`:00:00, plus `days` days, as
/// wall-clock text in that zone.
std::string FireTime(std::time_t now, int days, int hour, bool utc);

class LocalNotifications {
public:
    /// The pending notifications kept in `file`; with no file (a run without a data folder)
    /// nothing is kept and none are pending.
    explicit LocalNotifications(std::filesystem::path file) : file_(std::move(file)) {}

    /// Appends a notification to the pending ones.
    bool Schedule(const LocalNotification& notification, std::string* error = nullptr);
    /// Cancels every pending notification.
    bool CancelAll(std::string* error = nullptr);
    /// The pending notifications, in order; none when the file is missing or unreadable.
    std::vector<LocalNotification> Pending() const;
    /// The notifications a file's text holds: those of a JSON list that decode, within the
    /// JSON limits; none for anything else.
    static std::vector<LocalNotification> Decode(std::string_view text);

    /// Names the channel whose notification's tap started this launch ("" for none).
    static void SetOpenedFromChannel(std::string channel);
    /// The notification that opened the app, once per launch: the first pending one on that
    /// channel, or one that carries only the channel when none is pending.
    std::optional<LocalNotification> TakeOpenedNotification() const;

private:
    bool Write(const std::vector<LocalNotification>& list, std::string* error);
    std::filesystem::path file_;
};

}  // namespace platform
