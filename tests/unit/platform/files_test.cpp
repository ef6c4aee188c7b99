// Whole-file replacement: the old content or the new one, and nothing left behind.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(AtomicWriteFileTest, AFailedRenameIsReportedAndLeavesNoTemporaryFile) {
    testing_support::TempFolder folder;
    const fs::path target = folder.Path() / "playerData.sav";
    fs::create_directories(target / "inside");  // a folder in the way: the rename fails
    std::string error;
    EXPECT_FALSE(platform::AtomicWriteFile(target, "new bytes", &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"playerData.sav"});
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

// Whatever sits in the data folder in place of a file: a FIFO is not waited on, a device or
// a file past the cap is not read into memory, and a file left open to others by an
// earlier version is made owner-only.
TEST(ReadFileTest, ReadsOnlyRegularFilesWithinTheCap) {
    testing_support::TempFolder folder;
    const fs::path fifo = folder.Path() / "playerData.sav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(platform::ReadFile(fifo)) << "a FIFO is refused, not waited on";
    EXPECT_NE(platform::UnreadableReason(fifo).find("not a regular file"), std::string::npos);
    const fs::path zero = folder.Path() / "notes.txt";
    fs::create_symlink("/dev/zero", zero);
    EXPECT_FALSE(platform::ReadFile(zero));
    const fs::path big = folder.Path() / "highscore.sav";
    ASSERT_TRUE(platform::AtomicWriteFile(big, std::string(1001, 'x')));
    EXPECT_FALSE(platform::ReadFile(big, 1000));
    EXPECT_EQ(platform::ReadFile(big, 1001)->size(), 1001u);

    const fs::path log = folder.Path() / "galerun.log";
    ASSERT_TRUE(platform::AtomicWriteFile(log, "old lines\n"));
    fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
    platform::MakeOwnerOnly(log);
    platform::MakeOwnerOnly(folder.Path() / "missing.json");
    EXPECT_EQ(fs::status(log).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(folder.Path() / "missing.json"));
}

}  // namespace
