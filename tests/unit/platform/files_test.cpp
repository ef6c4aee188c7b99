// Whole-file replacement: the old content or the new one, and nothing left behind.
#include "platform/files.h"

#include <gtest/gtest.h>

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

}  // namespace
