// Sending the player to another app: started when installed, its store page otherwise.
#include "game/core/open_external_app.h"

#include <gtest/gtest.h>

#include "platform/android.h"

namespace {

// The two flags set up the fake launcher; the two lists are what it must have recorded afterwards.
struct OpenAppCase {
    const char* name;
    bool installed;
    bool starts;
    std::vector<std::string> launched;
    std::vector<std::string> opened;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of raw
// bytes.
void PrintTo(const OpenAppCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenExternalAppTest : public ::testing::TestWithParam<OpenAppCase> {};

TEST_P(OpenExternalAppTest, StartsTheAppOrOpensItsStorePage) {
    const OpenAppCase& c = GetParam();
    auto launcher = std::make_shared<platform::DesktopAppLauncher>();
    // The callback's result stands for whether the start succeeds.
    if (c.installed) launcher->Install("com.tavlo.android", [&] { return c.starts; });
    platform::Android::SetLauncher(launcher);
    game::OpenExternalApp::OpenApp("com.tavlo.android", "https://store.example.com/tavlo");
    EXPECT_EQ(launcher->LaunchedApps(), c.launched);
    EXPECT_EQ(launcher->OpenedUrls(), c.opened);
    // The launcher is shared by the whole process, so it is taken out again before another test
    // runs.
    platform::Android::SetLauncher(nullptr);
}

// An app that fails to start ends like an absent one: nothing launched, and the market link built
// from the package name opened.
const OpenAppCase kCases[] = {
    {"Installed", true, true, {"com.tavlo.android"}, {}},
    {"Absent", false, false, {}, {"market://details?id=com.tavlo.android"}},
    {"InstalledButFailsToStart", true, false, {}, {"market://details?id=com.tavlo.android"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenExternalAppTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
