// The galerun executable as a user runs it: flags, exit codes, the state dump, broken content.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/json.h"
#include "tests/support/run_game.h"

namespace {

namespace fs = std::filesystem;

using Result = testing_support::GameRunResult;

// Takes the flags as one string, and the result carries the exit code and the printed text, which
// the tests attach to their failure messages.
Result RunGame(const std::string& args) {
    return testing_support::RunGameExecutable(GALERUN_EXE, args);
}

struct CliTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("galerun-cli-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Fast: these runs are about flags and what the game writes, not about real time.
    std::string Common() const { return "--headless --fast --data-dir " + (dir / "data").string(); }
    platform::Json ReadJson(const fs::path& p) const {
        auto text = platform::ReadFile(p);
        return text ? platform::Json::parse(*text, nullptr, false) : platform::Json();
    }
};

TEST_F(CliTest, AHeadlessRunWritesItsStateAtExit) {
    const fs::path state = dir / "s.json";
    const Result r = RunGame(Common() + " --seconds 3 --seed 11 --dump-state " + state.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const platform::Json j = ReadJson(state);
    // The lookups below need an object, so the test ends here without one and shows what the game
    // printed.
    ASSERT_TRUE(j.is_object()) << r.output;
    // The boot: server time, backend, version gate, loading screen, then the main menu.
    EXPECT_EQ(j["loadedScenes"], platform::Json::array({"_PersistentScene", "MainMenu"}));
    EXPECT_EQ(j["currScene"], "MainMenu");
    EXPECT_EQ(j["appState"], "Valid");
    EXPECT_EQ(j["backendReady"], true);
    // The time differs from run to run, so only its format is checked.
    EXPECT_TRUE(platform::DateTime::Parse(j["currTime"].get<std::string>())) << j["currTime"];
    // Game time advances 60 frames a second: 3 s * 60 = 180.
    EXPECT_EQ(j["frame"], 180);
    EXPECT_NEAR(j["gameSeconds"].get<double>(), 3.0, 1e-3);
    EXPECT_EQ(j["seed"], 11);
    EXPECT_TRUE(fs::exists(dir / "data" / "logs" / "galerun.log"));
    // The player record as saved, key for key and in order.
    const auto saved = RunGame("--decrypt-save " + (dir / "data" / "playerData.sav").string());
    // The parse below throws on text that is not JSON, so a failed decryption has to end the test
    // here. The whole output is parsed, so --decrypt-save may print nothing besides the record.
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    // Compared as text, 1 and 1.0 differ too, which a comparison of values would take as equal.
    EXPECT_EQ(j["player"].dump(), platform::Json::parse(saved.output).dump());
    EXPECT_EQ(j["player"]["coins"], j["coins"]);
    EXPECT_EQ(j["claimedBank"], false);
    // A headless boot to the menu needs no window, sound, font or image library.
    ASSERT_FALSE(j["mappedLibraries"].empty());
    // An empty list would pass this loop without a single check, hence the assertion before it.
    for (const auto& library : j["mappedLibraries"]) {
        // rfind with position 0 matches at the start of the name only: "libpng16.so.16" gives 0
        // for "libpng" and fails, while a name that merely contains it further on gives npos.
        for (const char* device : {"libSDL2", "libfreetype", "libpng", "libjpeg", "libasound",
                                   "libpulse", "libX11", "libfluidsynth", "libgalerun_media"})
            EXPECT_NE(library.get<std::string>().rfind(device, 0), 0u) << library;
    }
    EXPECT_NE(r.output.find("MainMenu reached"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Run ended: scene MainMenu, app state Valid, 180 frames, "),
              std::string::npos)
        << r.output;
}

// What a player at the terminal sees of a boot: no raw service values, no save chatter; the
// log file keeps every line, and --verbose shows them all. A script's quit ends with the
// summary of the screen the game was on.
TEST_F(CliTest, TheTerminalLeavesOutServiceChatterAndTheLogFileKeepsIt) {
    std::ofstream(dir / "quit.json")
        << R"([ { "do": "waitScene", "scene": "MainMenu" }, { "at": 1.0, "do": "quit" } ])";
    const std::string args =
        Common() + " --fast --seconds 20 --script " + (dir / "quit.json").string();
    const Result quiet = RunGame(args);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("\n1\n"), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.output.find("\n{"), std::string::npos) << quiet.output;
    EXPECT_NE(quiet.output.find("MainMenu reached"), std::string::npos) << quiet.output;
    EXPECT_NE(quiet.output.find("Run ended: scene MainMenu, app state Valid, "), std::string::npos)
        << quiet.output;
    EXPECT_EQ(quiet.output.find(" - coins"), std::string::npos) << quiet.output;

    const std::string log = platform::ReadFile(dir / "data" / "logs" / "galerun.log").value_or("");
    EXPECT_NE(log.find("Z [info] 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find(R"(Z [info] {"id":"tvlThreshold",)"), std::string::npos) << log;

    const Result verbose = RunGame(args + " --verbose");
    ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("\n1\n"), std::string::npos) << verbose.output;
    EXPECT_NE(verbose.output.find(R"({"id":"tvlThreshold",)"), std::string::npos) << verbose.output;
}

TEST_F(CliTest, AnOutdatedAppStopsInTheNoConnectionPopup) {
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the game starts. The other tests write their input files in the same way.
    std::ofstream(dir / "tables.json") << R"({ "appVersion": { "minVal": 99 } })";
    const fs::path state = dir / "s.json";
    const Result r = RunGame(Common() + " --seconds 2 --server-tables " +
                             (dir / "tables.json").string() + " --dump-state " + state.string());
    // Ending up in the popup is a normal run, not a failure, so the exit code stays 0.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const platform::Json j = ReadJson(state);
    EXPECT_EQ(j["loadedScenes"], platform::Json::array({"_PersistentScene", "NoConnectionPopup"}));
    EXPECT_EQ(j["appState"], "Outdated");
    // The popup counts as a loaded scene but not as the current one, so this stays empty when the
    // boot never gets to the menu.
    EXPECT_EQ(j["currScene"], "");
}

TEST_F(CliTest, AnUnreachableBackendStopsInTheNoConnectionPopup) {
    // A loopback address makes the connection fail on this machine, whatever network it has. The
    // test relies on nothing listening at that port. Plain http passes the configuration check
    // here because the address is local.
    std::ofstream(dir / "config.json") << R"({ "backendUrl": "http://127.0.0.1:9" })";
    const fs::path state = dir / "s.json";
    const Result r = RunGame(Common() + " --seconds 2 --config " + (dir / "config.json").string() +
                             " --dump-state " + state.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const platform::Json j = ReadJson(state);
    EXPECT_EQ(j["loadedScenes"], platform::Json::array({"_PersistentScene", "NoConnectionPopup"}));
    // The same popup appears for an outdated app, so the state is what tells the two causes apart.
    EXPECT_EQ(j["appState"], "NoNet");
}

// A fresh data folder on a full disk: a real one, a small memory filesystem filled up,
// mounted in a user namespace of the run's own. With no room for data the folder and the
// lock file can still be made; with no inodes left not even the folder can. Either way the
// game runs and its stand-ins, unable to open their stores, end the boot in the
// no-connection popup.
TEST_F(CliTest, AFreshDataFolderOnAFullDiskEndsInTheNoConnectionPopup) {
    if (std::system("unshare --user --map-root-user --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "mounting a full filesystem needs user namespaces";
    struct Disk {
        const char* what;
        const char* options;
        const char* log;  ///< what the run says of its data folder
    };
    for (const Disk& disk : {
             Disk{"no room for data", "size=128k", "The backend stand-in cannot start"},
             Disk{"no inodes left", "size=128k,nr_inodes=2", "is full (cannot create"},
         }) {
        SCOPED_TRACE(disk.what);
        const fs::path mount = dir / "disk";
        const fs::path state = dir / "s.json";
        fs::create_directories(mount);
        fs::remove(state);
        const std::string inside = fmt::format(
            "mount -t tmpfs -o {0} tmpfs {1} && (dd if=/dev/zero of={1}/fill bs=4k; "
            "touch {1}/inode) 2>/dev/null; exec {2} --headless --fast --data-dir "
            "{1}/data --seconds 2 --dump-state {3}",
            disk.options, mount.string(), GALERUN_EXE, state.string());
        const Result r = testing_support::RunGameExecutable(
            "unshare --user --map-root-user --mount sh -c", "'" + inside + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(disk.log), std::string::npos) << r.output;
        // Beside the no-connection popup, the one that says the progress is not saved (the
        // two open in either order).
        platform::Json j = ReadJson(state);
        std::sort(j["loadedScenes"].begin(), j["loadedScenes"].end());
        EXPECT_EQ(j["loadedScenes"],
                  platform::Json::array({"MessagePopup", "NoConnectionPopup", "_PersistentScene"}));
        EXPECT_EQ(j["appState"], "NoNet");
    }
}

// Files nested 200,000 deep: a configuration is refused with a reason, server tables end the
// boot in the no-connection popup; neither overflows the stack.
TEST_F(CliTest, DeeplyNestedFilesAreRefused) {
    // The brackets are never closed, so the text is incomplete as well. The message expected below
    // shows that the depth is what gets reported.
    const std::string deep(200'000, '[');
    std::ofstream(dir / "config.json") << deep;
    Result r = RunGame(Common() + " --seconds 1 --config " + (dir / "config.json").string());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("nested deeper than 64 levels"), std::string::npos) << r.output;

    // Here the nesting sits inside the value of a key the version gate reads, not at the top of
    // the file.
    std::ofstream(dir / "tables.json") << "{\"appVersion\":" + deep;
    const fs::path state = dir / "s.json";
    r = RunGame(Common() + " --seconds 2 --server-tables " + (dir / "tables.json").string() +
                " --dump-state " + state.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Tables that cannot be read count as no connection, not as an outdated version.
    EXPECT_EQ(ReadJson(state)["appState"], "NoNet");
    EXPECT_NE(r.output.find("nested deeper than 64 levels"), std::string::npos) << r.output;
}

TEST_F(CliTest, AScriptWaitsForTheMenuAndTapsItByPathOrFailsWithTheReason) {
    const fs::path good = dir / "good.json", bad = dir / "bad.json";
    std::ofstream(good) << R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 20 },
        { "at": 0.2, "do": "tap", "target": "MainMenu/Canvas/Title" }, { "at": 0.5, "do": "quit" } ])";
    std::ofstream(bad) << R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 20 },
        { "at": 0.2, "do": "tap", "target": "MainMenu/Canvas/NoSuchButton" } ])";
    // The 30 seconds are only an upper bound, since the script quits half a second after the menu
    // is up.
    const Result ok = RunGame(Common() + " --seconds 30 --script " + good.string());
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    const Result failed = RunGame(Common() + " --seconds 30 --script " + bad.string());
    // A script that fails during the run gives 1, while flags or a configuration refused at the
    // start give 2.
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    EXPECT_NE(
        failed.output.find(R"(Input script: tap "MainMenu/Canvas/NoSuchButton": no such object)"),
        std::string::npos)
        << failed.output;
}

TEST_F(CliTest, AScriptCanEndTheRun) {
    const fs::path script = dir / "script.json";
    std::ofstream(script) << R"([ { "at": 1.0, "do": "quit" } ])";
    const fs::path state = dir / "s.json";
    // There is no --seconds here, so the end of the run rests on the script's quit step.
    const Result r =
        RunGame(Common() + " --script " + script.string() + " --dump-state " + state.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Quitting at 1.0 s of game time at 60 frames a second gives frame 60.
    EXPECT_EQ(ReadJson(state)["frame"], 60);
}

TEST_F(CliTest, BadFlagsAndValuesGiveUsageAndExitCode2) {
    // Each pair holds the flags and a piece of the message they must produce.
    const std::pair<std::string, std::string> cases[] = {
        {"--bogus", "--bogus"},
        {"--seconds abc", "\"abc\" is not a number of seconds"},
        {"--seconds -1", "\"-1\" is not a number of seconds"},
        {"--seed x", "--seed"},
        {"--seed -5", "-5 is not a seed"},
        {"--config /no/such/file", "/no/such/file"},
        {"--headless --screenshot s.png", "--screenshot needs the window"},
        {"--seconds 2 --screenshot s.png --screenshot-at 3", "is after the end of the run"},
        {"--dump-state /no/such/folder/s.json", "cannot be written"},
        {"--dump-state " + dir.string(), "is a folder"},
    };
    for (const auto& [args, says] : cases) {
        // Common() is left out, so these runs name no data folder. The test relies on each being
        // refused while its flags are checked.
        const Result r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("Usage: galerun"), std::string::npos) << args;
        EXPECT_NE(r.output.find(says), std::string::npos) << args << "\n" << r.output;
    }
    const Result version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    // Only the start of the line is fixed, so a new version number does not break the test.
    EXPECT_EQ(version.output.rfind("galerun ", 0), 0u) << version.output;
    // This text is cut short and would not be an object even if closed. One message covers both.
    std::ofstream(dir / "bad.json") << "[1, 2";
    const Result r = RunGame("--config " + (dir / "bad.json").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("is not a JSON object"), std::string::npos) << r.output;
}

// Misspelt keys are warned about; a value the game cannot use (a number out of its range, a URL
// the network layer refuses, a bad switch or id) stops the start as a usage error, exit 2.
TEST_F(CliTest, TheConfigurationIsCheckedAtStart) {
    const std::pair<const char*, const char*> refused[] = {
        {R"({ "frameRate": 1e8 })", "\"frameRate\" must be a number from 1 to 1000"},
        {R"({ "ads": { "simulation": { "initSeconds": -1 } } })",
         "\"ads.simulation.initSeconds\" must be a number from 0 to 3600"},
        {R"({ "backendUrl": "http://example.com" })",
         "\"backendUrl\" cannot be used: plain http is only allowed to this machine"},
        {R"({ "serverTimeUrl": "ftp://127.0.0.1/GetTime" })",
         "\"serverTimeUrl\" cannot be used: only http and https are allowed"},
        {R"({ "nativeAdUrl": 42 })", "\"nativeAdUrl\" is a URL in a string"},
        {R"({ "developer": "yes" })", "\"developer\" is true or false"},
        {R"({ "ads": { "googleId": "12" } })", "\"ads.googleId\" is a string of 7 digits"},
        {R"({ "termsUrl": "http://example.com/terms" })", "\"termsUrl\" is an https:// page"},
    };
    for (const auto& [config, says] : refused) {
        std::ofstream(dir / "config.json") << config;
        const Result r =
            RunGame(Common() + " --seconds 1 --config " + (dir / "config.json").string());
        EXPECT_EQ(r.exitCode, 2) << config << "\n" << r.output;
        EXPECT_NE(r.output.find(says), std::string::npos) << config << "\n" << r.output;
    }
    std::ofstream(dir / "config.json") << R"({ "frameRat": 30, "ads": { "googleID": "1234567" } })";
    const Result r =
        RunGame(Common() + " --seconds 0.5 --config " + (dir / "config.json").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* key : {"\"frameRat\"", "\"ads.googleID\""}) {
        EXPECT_NE(r.output.find(std::string("The configuration key ") + key +
                                " is not one the game reads (misspelt?): ignored"),
                  std::string::npos)
            << r.output;
    }
}

// What would lose saves stops the start: a second game on the same data folder, a save that
// cannot be read.
TEST_F(CliTest, AStartThatWouldEndangerTheSavesStops) {
    fs::create_directories(dir / "data");
    {
        std::string error;
        auto held = platform::FileLock::TryAcquire(dir / "data" / "galerun.lock", &error);
        ASSERT_TRUE(held) << error;
        const Result second = RunGame(Common() + " --seconds 1");
        EXPECT_EQ(second.exitCode, 1) << second.output;
        EXPECT_NE(second.output.find("Another Gale Run is using the data folder"),
                  std::string::npos)
            << second.output;
    }
    // A lock that cannot be made (here a folder in its place; a read-only folder the same)
    // is not another game.
    fs::remove(dir / "data" / "galerun.lock");
    fs::create_directories(dir / "data" / "galerun.lock");
    const Result unwritable = RunGame(Common() + " --seconds 1");
    EXPECT_EQ(unwritable.exitCode, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("cannot be written"), std::string::npos) << unwritable.output;
    EXPECT_EQ(unwritable.output.find("Another Gale Run"), std::string::npos) << unwritable.output;
    fs::remove(dir / "data" / "galerun.lock");

    fs::create_directories(dir / "data" / "playerData.sav");
    const Result r = RunGame(Common() + " --seconds 1");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("playerData.sav cannot be read (it is a folder, not a file)"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_directory(dir / "data" / "playerData.sav"));
}

TEST_F(CliTest, BrokenContentStopsTheStartAndSaysWhy) {
    fs::create_directories(dir / "assets" / "scenes");
    std::ofstream(dir / "assets" / "scenes" / "_PersistentScene.json")
        << R"({ "objects": [ { "name": "M", "components": [ { "type": "NoSuchManager" } ] } ] })";
    // The path is relative, and the folder it names lies beside this configuration file.
    std::ofstream(dir / "config.json") << R"({ "assetsFolder": "assets" })";
    const Result r = RunGame(Common() + " --seconds 1 --config " + (dir / "config.json").string());
    EXPECT_EQ(r.exitCode, 1);
    // The message leads from the scene file through object M to the component, so a content author
    // can find the spot.
    EXPECT_NE(r.output.find(
                  "assets/scenes/_PersistentScene.json: M > NoSuchManager: unknown component type "
                  "\"NoSuchManager\""),
              std::string::npos)
        << r.output;
}

}  // namespace
