// Local notifications: which entries are pending after a login and a logout, the fire-time
// arithmetic in a fixed time zone, and the notification that opened the app.
#include "game/cloud/notif_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/notifications.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace {

// A and B share the channel "shared", so an opening by channel matches two entries. C has its own
// channel and is the one entry with a day, an hour and a repeat.
constexpr const char* kScene = R"({ "objects": [ { "name": "Notifs", "components": [
    { "type": "NotifManager", "notifications": [
      { "title": "A", "text": "all", "channel": "shared", "analyticsEvent": "evA", "targetAudience": "All" },
      { "title": "B", "text": "in", "channel": "shared", "analyticsEvent": "evB", "targetAudience": "LoggedIn" },
      { "title": "C", "text": "out", "channel": "c", "analyticsEvent": "evC", "targetAudience": "LoggedOut",
        "daysToTrigger": 2, "timeTrigger": 18, "isRepeating": true, "repeatInterval": 3 } ] } ] } ] })";

// Builds a new store on the same path for each call, so the tests compare what another instance
// left there and not the manager's own state. The order counts, since callers compare whole
// vectors.
std::vector<std::string> Titles(const testing_support::TestWorld& world) {
    std::vector<std::string> titles;
    for (const auto& n :
         platform::LocalNotifications(world.DataFolder() / "notifications.json").Pending())
        titles.push_back(n.title);
    return titles;
}

TEST(NotifManager, ALaunchStartsEmptyAndEachAudienceGetsItsEntries) {
    testing_support::TestWorld world;
    platform::LocalNotification old;
    old.title = "old";
    // The leftover entry goes in before the scene loads, so the empty list below shows that the
    // launch cleared it.
    platform::LocalNotifications(world.DataFolder() / "notifications.json").Schedule(old);
    world.AddScene("Boot", kScene);
    world.LoadScene("Boot");
    world.Step();
    EXPECT_TRUE(Titles(world).empty());
    auto* notifs = world.GetEngine().FindObjectOfType<game::NotifManager>();
    notifs->ScheduleNotifs();  // nobody logged in
    EXPECT_EQ(Titles(world), (std::vector<std::string>{"A", "C"}));
    const auto pending =
        platform::LocalNotifications(world.DataFolder() / "notifications.json").Pending();
    // Pending keeps the scene's order, with B skipped: index 0 is A, which sets no repeat, and
    // index 1 is C, whose repeatInterval of 3 becomes repeatDays.
    EXPECT_EQ(pending[0].repeatDays, 0) << "a one-off shows once";
    EXPECT_EQ(pending[1].repeatDays, 3);
    EXPECT_EQ(pending[1].largeIcon, "large_game_icon_1");
    EXPECT_EQ(pending[1].intentData, "local");
    notifs->ScheduleNotifs();  // rescheduled (a login or logout does it again)
    EXPECT_EQ(Titles(world), (std::vector<std::string>{"A", "C"})) << "no duplicates pile up";
}

TEST(NotifManager, FireTimesFollowTheirZone) {
    const char* before = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    // 2026-12-24 03:30 UTC is still the 23rd in New York.
    const std::time_t now = 1798083000;
    // The local time is 22:30 on the 23rd. With true the days count from the UTC date, 24 + 2 =
    // 26; with false from the local date, 23 + 2 = 25. Nine days from the 24th roll over into
    // January 2.
    EXPECT_EQ(platform::FireTime(now, 2, 18, true), "2026-12-26T18:00:00");
    EXPECT_EQ(platform::FireTime(now, 2, 18, false), "2026-12-25T18:00:00");
    EXPECT_EQ(platform::FireTime(now, 9, 0, true), "2027-01-02T00:00:00");
    if (before) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    // The C library keeps the old zone rules until tzset reads the restored variable.
    tzset();
}

TEST(NotifManager, TheOpeningNotificationIsReportedOnceByItsFirstEntry) {
    testing_support::TestWorld world;
    // The channel is static state that outlives this world, so it is set before the scenes load
    // and reset at the end for the tests that follow.
    platform::LocalNotifications::SetOpenedFromChannel("shared");
    world.ExpectError("Could not resolve all Backend dependencies: UnavailableMissing");
    world.AddScene(
        "Cloud",
        R"({ "objects": [ { "name": "Cloud", "components": [ { "type": "CloudManager" } ] } ] })");
    world.LoadScene("Cloud");
    world.AddScene("Boot", kScene);
    world.LoadScene("Boot");
    world.Step();
    world.Step(3);
    // Counts the lines, because Contains could not tell one report from two; the extra frames
    // above give a second report time to appear.
    int opened = 0;
    for (const auto& line : world.LogCapture().Lines())
        opened += line.text.starts_with("App opened by");
    EXPECT_EQ(opened, 1);
    // Both A and B match the channel, and A comes first in the list, so its event alone is logged.
    EXPECT_TRUE(world.LogCapture().Contains(engine::LogLevel::Info, "Logged evA"));
    EXPECT_FALSE(world.LogCapture().Contains(engine::LogLevel::Info, "Logged evB"));
    platform::LocalNotifications::SetOpenedFromChannel("");
}

}  // namespace

// A run without a data folder (benchmarks, tools) keeps no notifications, and never writes
// them into the folder it was started from.
TEST(NotifManager, WithoutADataFolderNothingIsKept) {
    testing_support::TempFolder cwd;
    const auto before = std::filesystem::current_path();
    // With an empty temporary folder as the working directory, a file written to a relative path
    // would show up in the is_empty check.
    std::filesystem::current_path(cwd.Path());
    platform::LocalNotifications none{std::filesystem::path()};
    platform::LocalNotification n;
    n.title = "A";
    // Schedule and CancelAll still report success without a folder, so a caller sees no failure
    // although nothing is stored.
    EXPECT_TRUE(none.Schedule(n));
    EXPECT_TRUE(none.Pending().empty());
    EXPECT_TRUE(none.CancelAll());
    EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
    // Leaves the folder before cwd goes out of scope, so the process does not stay in a directory
    // that is being removed.
    std::filesystem::current_path(before);
}
