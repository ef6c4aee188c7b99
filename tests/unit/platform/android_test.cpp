// The desktop's app launcher: installed apps, launch handlers, and links handed to an opener
// program as one argument, never through a shell.
#include "platform/android.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

using platform::DesktopAppLauncher;

// A launch succeeds only if the app is installed and its handler returns true. The first handler
// counts its calls and always reports success; the second always fails and must not appear among
// the launched apps. After Uninstall the first app is refused again.
TEST(AppLauncherTest, LaunchesOnlyInstalledAppsThatStart) {
    DesktopAppLauncher launcher;
    EXPECT_FALSE(launcher.LaunchApp("com.tavlo.android")) << "not installed";
    int launches = 0;
    launcher.Install("com.tavlo.android", [&] { return ++launches > 0; });
    launcher.Install("com.broken.app", [] { return false; });
    EXPECT_TRUE(launcher.LaunchApp("com.tavlo.android"));
    EXPECT_FALSE(launcher.LaunchApp("com.broken.app"));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(launcher.LaunchedApps(), std::vector<std::string>{"com.tavlo.android"});
    launcher.Uninstall("com.tavlo.android");
    EXPECT_FALSE(launcher.LaunchApp("com.tavlo.android"));
}

// Polls for up to 500 x 10 ms = 5 s, because the opener runs as a separate process and may finish
// after OpenUrl has returned. The last check decides the result, so a file that appears during the
// final sleep still counts.
bool WaitForFile(const std::filesystem::path& file) {
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(file);
}

TEST(AppLauncherTest, ALinkReachesTheOpenerAsOneArgumentWithoutAShell) {
    testing_support::TempFolder folder;
    // An opener that writes the argument it got beside itself.
    const auto opener = folder.Path() / "opener";
    std::ofstream(opener)
        << "#!/bin/sh\nd=$(dirname \"$0\")\n"
           "printf '%s' \"$1\" > \"$d/got.tmp\" && mv \"$d/got.tmp\" \"$d/got\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    DesktopAppLauncher launcher;
    launcher.SetUrlOpener(opener.string());
    // Through a shell, the second command would run and make "pwned".
    const std::string link =
        "https://example.com/?q=1&r=2;touch${IFS}" + (folder.Path() / "pwned").string();
    launcher.OpenUrl(link);
    ASSERT_TRUE(WaitForFile(folder.Path() / "got"));
    std::ifstream got(folder.Path() / "got");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), link);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));
    EXPECT_EQ(launcher.OpenedUrls(), std::vector<std::string>{link});
}

// The first link is opened with no opener set, the second with a program that does not exist. Both
// end up in the list, in the order of the calls, so the record does not depend on a successful
// start.
TEST(AppLauncherTest, WithoutAnOpenerOrWithAMissingOneTheLinkIsStillRecorded) {
    DesktopAppLauncher launcher;
    launcher.OpenUrl("market://details?id=com.galerun.game");
    launcher.SetUrlOpener("no-such-opener-program");
    launcher.OpenUrl("https://example.com/terms");
    EXPECT_EQ(launcher.OpenedUrls(),
              (std::vector<std::string>{"market://details?id=com.galerun.game",
                                        "https://example.com/terms"}));
}

// Only web links and the store link the game makes reach the opener: an ad network's click
// link could name a local file or pass the opener a flag. The opener sees none of the
// game's own environment (the partner credentials may be in it).
TEST(AppLauncherTest, OnlyWebAndStoreLinksReachTheOpenerWithACleanEnvironment) {
    testing_support::TempFolder folder;
    const auto opener = folder.Path() / "opener";
    std::ofstream(opener)
        << "#!/bin/sh\nd=$(dirname \"$0\")\n"
           "{ printf '%s\\n' \"$1\"; env; } > \"$d/got.tmp\" && mv \"$d/got.tmp\" "
           "\"$d/got\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    DesktopAppLauncher launcher;
    launcher.SetUrlOpener(opener.string());
    for (const char* refused :
         {"file:///etc/passwd", "--help", "-x https://example.com", "http://example.com",
          "https://example.com/a b", "https://", "market://details?id=a;b", "javascript:x",
          "https://example.com/\n--flag"}) {
        launcher.OpenUrl(refused);
        EXPECT_FALSE(platform::IsOpenableUrl(refused)) << refused;
    }
    EXPECT_TRUE(launcher.OpenedUrls().empty());
    ::setenv("GALERUN_PARTNER_SECRET", "s3cr3t-in-the-environment", 1);
    launcher.OpenUrl("market://details?id=com.galerun.game");
    ::unsetenv("GALERUN_PARTNER_SECRET");
    ASSERT_TRUE(WaitForFile(folder.Path() / "got"));
    std::ifstream got(folder.Path() / "got");
    const std::string seen(std::istreambuf_iterator<char>(got), {});
    EXPECT_TRUE(seen.starts_with("market://details?id=com.galerun.game\n")) << seen;
    EXPECT_EQ(seen.find("s3cr3t"), std::string::npos) << seen;
    EXPECT_NE(seen.find("PATH="), std::string::npos) << seen;
    EXPECT_EQ(launcher.OpenedUrls(),
              std::vector<std::string>{"market://details?id=com.galerun.game"});
}

}  // namespace
