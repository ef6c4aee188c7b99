// The log takes text from outside: no text can forge a line, fill the disk, or be read by
// another user of the machine.
#include "engine/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::Log;
using engine::LogLevel;

TEST(LogTest, LinesAreEscapedAndCut) {
    auto capture = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink scoped(capture);
    // The text tries to start a second line, return the cursor and clear the screen; each control
    // character must come out as visible escape text.
    Log::Info("Backend answer: {}", "ok\n[info] Player Loaded!\r\x1b[2J");
    // The prefix has 16 bytes, so 5,000,016 go in; 2,045 are kept and the marker counts the other
    // 4,997,971.
    Log::Info("Backend answer: {}", std::string(5'000'000, 'a'));
    // The b's and the first two-byte character come to kMaxLogLineBytes - 3; the second character
    // is left out whole, which gives the 2 in the marker.
    Log::Info("{}{}", std::string(engine::kMaxLogLineBytes - 5, 'b'), "\xc3\xa9\xc3\xa9");
    const auto lines = capture->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Backend answer: ok\\n[info] Player Loaded!\\r\\x1b[2J");
    EXPECT_LE(lines[1].text.size(), engine::kMaxLogLineBytes + 40);
    EXPECT_TRUE(lines[1].text.ends_with("aaa... (4997971 more bytes)"))
        << lines[1].text.substr(2000);
    // Cut between characters, never inside one.
    EXPECT_TRUE(lines[2].text.ends_with("b\xc3\xa9... (2 more bytes)"))
        << lines[2].text.substr(2000);
}

TEST(LogTest, TheFileIsOwnerOnlyAndRotatesBySize) {
    testing_support::TempFolder folder;
    const auto path = folder.Path() / "galerun.log";
    {
        auto file = std::make_shared<engine::FileSink>(path.string(), 1000, 2);
        engine::ScopedLogSink scoped(file);
        // The x's alone make 5,000 bytes, more than three files of 1,000 can hold, so the oldest
        // lines must be dropped.
        for (int i = 0; i < 100; ++i) Log::Info("line {} {}", i, std::string(50, 'x'));
    }
    namespace fs = std::filesystem;
    // The mask drops the set-id and sticky bits, leaving read and write for the owner.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::exists(folder.Path() / "galerun.log.1"));
    EXPECT_TRUE(fs::exists(folder.Path() / "galerun.log.2"));
    EXPECT_FALSE(fs::exists(folder.Path() / "galerun.log.3"));
    for (const char* name : {"galerun.log", "galerun.log.1", "galerun.log.2"})
        EXPECT_LE(fs::file_size(folder.Path() / name), 1000u) << name;
    EXPECT_NE(platform::ReadFile(path).value_or("").find("line 99"), std::string::npos);
}

}  // namespace
