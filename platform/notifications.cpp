/*
 * Stores scheduled notifications as one JSON array and remembers, for the whole process, which
 * channel's notification opened the app. No list is cached: each query reads the file again
 * through Pending and Decode, and each change rewrites it through Write. SetOpenedFromChannel has
 * to run before TakeOpenedNotification, which otherwise finds no channel and returns nothing.
 */
#include "platform/notifications.h"

#include <mutex>

#include "platform/files.h"
#include "platform/json.h"

namespace platform {
namespace {

// 1,048,576 bytes; Pending treats a larger file as holding no notifications.
constexpr size_t kMaxFileBytes = 1 << 20;

// The mutex guards both fields, since every LocalNotifications object shares this one state.
struct Opened {
    std::mutex mutex;
    std::string channel;
    bool taken = false;
};

Opened& OpenedState() {
    static Opened state;
    return state;
}

std::string Text(const std::tm& t) {
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &t);
    return buffer;
}

// The keys have to match those FromJson looks up, because a key it doesn't find silently becomes a
// default.
Json ToJson(const LocalNotification& n) {
    return {{"title", n.title},           {"text", n.text},
            {"fireTime", n.fireTime},     {"timeZone", n.utc ? "UTC" : "local"},
            {"repeatDays", n.repeatDays}, {"channel", n.channel},
            {"largeIcon", n.largeIcon},   {"intentData", n.intentData}};
}

// Only a non-object is rejected. A missing or wrongly typed field keeps its default, so {"title":
// 5} decodes with an empty title, and any zone but "UTC" means local.
std::optional<LocalNotification> FromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto text = [&](const char* key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    LocalNotification n;
    n.title = text("title");
    n.text = text("text");
    n.fireTime = text("fireTime");
    n.utc = text("timeZone") == "UTC";
    n.channel = text("channel");
    n.largeIcon = text("largeIcon");
    n.intentData = text("intentData");
    const auto repeat = j.find("repeatDays");
    if (repeat != j.end() && repeat->is_number_integer()) n.repeatDays = repeat->get<int>();
    return n;
}

}  // namespace

std::string FireTime(std::time_t now, int days, int hour, bool utc) {
    std::tm t{};
    if (utc) {
        gmtime_r(&now, &t);
    } else {
        localtime_r(&now, &t);
    }
    t.tm_hour = hour;
    t.tm_min = 0;
    t.tm_sec = 0;
    // May run past the month's end: 30 December plus 3 days is day 33, which the conversion below
    // turns into 2 January.
    t.tm_mday += days;
    // Lets mktime decide on daylight saving for the target date; today's flag could shift the hour
    // across a clock change.
    t.tm_isdst = -1;
    // Normalise the day count (months, years, and in local time the change of daylight
    // saving) in the zone the time is meant in.
    const std::time_t at = utc ? timegm(&t) : std::mktime(&t);
    std::tm out{};
    if (utc) {
        gmtime_r(&at, &out);
    } else {
        localtime_r(&at, &out);
    }
    return Text(out);
}

std::vector<LocalNotification> LocalNotifications::Pending() const {
    std::vector<LocalNotification> list;
    std::error_code ec;
    // The size call comes before the test of ec because it sets ec.
    if (file_.empty() || std::filesystem::file_size(file_, ec) > kMaxFileBytes || ec) return list;
    const auto text = ReadFile(file_, kMaxFileBytes);
    return text ? Decode(*text) : list;
}

std::vector<LocalNotification> LocalNotifications::Decode(std::string_view text) {
    std::vector<LocalNotification> list;
    const auto j = ParseJson(text);
    if (!j || !j->is_array()) return list;
    for (const Json& item : *j) {
        if (auto n = FromJson(item)) list.push_back(std::move(*n));
    }
    return list;
}

bool LocalNotifications::Write(const std::vector<LocalNotification>& list, std::string* error) {
    if (file_.empty()) return true;  // no data folder: nothing is kept
    Json j = Json::array();
    for (const auto& n : list) j.push_back(ToJson(n));
    return AtomicWriteFile(file_, j.dump(2) + "\n", error);
}

bool LocalNotifications::Schedule(const LocalNotification& notification, std::string* error) {
    auto list = Pending();
    list.push_back(notification);
    return Write(list, error);
}

bool LocalNotifications::CancelAll(std::string* error) {
    // Leaves a file with an empty array rather than deleting it.
    return Write({}, error);
}

void LocalNotifications::SetOpenedFromChannel(std::string channel) {
    Opened& state = OpenedState();
    std::lock_guard lock(state.mutex);
    state.channel = std::move(channel);
    state.taken = false;
}

std::optional<LocalNotification> LocalNotifications::TakeOpenedNotification() const {
    std::string channel;
    {
        Opened& state = OpenedState();
        std::lock_guard lock(state.mutex);
        if (state.taken || state.channel.empty()) return std::nullopt;
        // Marked under the lock, so of several callers only one gets the notification; the file is
        // read after the lock is released.
        state.taken = true;
        channel = state.channel;
    }
    for (auto& n : Pending()) {
        if (n.channel == channel) return n;
    }
    LocalNotification only;
    only.channel = channel;
    return only;
}

}  // namespace platform
