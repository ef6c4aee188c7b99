#include "game/rewards/device/tvl_login.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using game::TVLHelper;
using game::TVLLogin;

class TVLLoginTest : public ::testing::Test {
protected:
    // Both functions capture the fixture, so TearDown must disconnect them before it is destroyed.
    // granted is read at each call, so a test can change it midway.
    void SetUp() override {
        TVLHelper::Android::Connect(
            [this](const std::string& p) { return granted && p == kPermission; },
            [this] { return folder.Path().string(); });
    }
    void TearDown() override { TVLHelper::Android::Connect(nullptr, nullptr); }
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(folder.Path() / "Tavlo");
        // Opening the file drops its old text, and the temporary stream closes it at the end of
        // this statement, before any read.
        std::ofstream(folder.Path() / "Tavlo" / "notes.txt", std::ios::binary) << text;
    }
    static std::string Generated(const std::string& value) {
        return "{\"generated\":\"" + value + "\",\"other\":1}";
    }

    static constexpr const char* kPermission = "android.permission.READ_EXTERNAL_STORAGE";
    testing_support::TempFolder folder;
    bool granted = true;
};

TEST_F(TVLLoginTest, TheIdIsBetweenTheFirstTwoUnderscores) {
    struct Case {
        std::string file;
        std::string id;
    } cases[] = {
        {Generated("xx_ABC123_yy"), "ABC123"},
        {Generated("a_b_c_d"), "b"},
        {Generated("a_b_"), "b"},
        {Generated("_b_"), "b"},
        {Generated("nounderscore"), ""},
        {Generated("one_underscore"), ""},
        {Generated("adjacent__x"), ""},
        {Generated("a_   _b"), ""},  // white space only
        {R"({"generated": 12})", ""},
        {R"({"other": "a_b_c"})", ""},
        {R"(["a_b_c"])", ""},
        {"not json a_b_c", ""},
        {"", ""},
        {std::string(200, '[') + "a_b_c", ""},
        {Generated("p_" + std::string(70 * 1024, 'x') + "_q"), ""},  // beyond the size cap
    };
    for (const Case& c : cases) {
        WriteFile(c.file);
        // For "a_b_c_d" the id is "b": text after the second underscore is ignored. Cutting the
        // text to 60 characters keeps the message short for the 70 KiB case.
        EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), c.id) << c.file.substr(0, 60);
    }
}

TEST_F(TVLLoginTest, NoPermissionOrNoFileGivesNoId) {
    EXPECT_FALSE(TVLLogin::Instance().TavloFileExist());
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "");
    WriteFile(Generated("a_PHONE_b"));
    EXPECT_TRUE(TVLLogin::Instance().TavloFileExist());
    granted = false;
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "");
    granted = true;
    // Each call reads the file again: a file written in the background is seen next time.
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "PHONE");
    WriteFile(Generated("a_OTHER_b"));
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "OTHER");
}

TEST_F(TVLLoginTest, ADirectoryInPlaceOfTheFileOrNoStorageGivesNoId) {
    // Here the path exists but is a folder, so a check for existence alone would not be enough.
    std::filesystem::create_directories(folder.Path() / "Tavlo" / "notes.txt");
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "");
    TVLHelper::Android::Connect(nullptr, nullptr);
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "");
}

// The shared folder is another app's: a FIFO there is not waited on (the start would hang)
// and a link to an endless device is not read.
TEST_F(TVLLoginTest, AFifoOrADeviceInPlaceOfTheFileGivesNoIdAtOnce) {
    std::filesystem::create_directories(folder.Path() / "Tavlo");
    const auto file = folder.Path() / "Tavlo" / "notes.txt";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "");
    std::filesystem::remove(file);
    std::filesystem::create_symlink("/dev/zero", file);
    EXPECT_EQ(TVLLogin::Instance().GetDeviceId(), "");
}

}  // namespace
