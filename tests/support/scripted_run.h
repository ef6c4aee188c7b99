#pragma once
// The galerun executable started from the command line as a player or a bot would, in a
// folder of its own: the input script, the configuration, the data folder, the state dump
// and the output are all there. Headless, or in the real window under a virtual display.
//
// Runs are fast (frames back to back; the same game time, paced only while a request is out)
// unless a test is about real time: it then asks for Pacing::RealTime and says why.
//
//   ScriptedRun run;                       // a folder named after the test
//   run.Script(R"([ { "do": "waitScene", "scene": "MainMenu" }, { "at": 1, "do": "quit" } ])");
//   ASSERT_EQ(run.Headless("--seconds 30"), 0) << run.Output();
//   EXPECT_EQ(run.State()["currScene"], "MainMenu");
//
// The folder is removed at the end unless the test failed, so a failed run can be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/json.h"

namespace testing_support {

enum class Pacing {
    Fast,      ///< --fast
    RealTime,  ///< frames kept to the wall clock, as a player's run
};

/// xvfb-run is there (scripts/setup installs it); window tests skip without it.
inline bool HaveVirtualDisplay() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

class ScriptedRun {
public:
    /// `name` tells apart several runs of one test.
    explicit ScriptedRun(const std::string& name = {}) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string folder = "galerun-run-" + std::to_string(::getpid());
        if (test) folder += std::string("-") + test->name();
        if (!name.empty()) folder += "-" + name;
        dir_ = std::filesystem::temp_directory_path() / folder;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(Data());
    }
    ~ScriptedRun() {
        if (!::testing::Test::HasFailure()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path Data() const { return dir_ / "data"; }
    std::filesystem::path StateFile() const { return dir_ / "state.json"; }

    /// The input script of the runs that follow (JSON text).
    void Script(const std::string& json) {
        std::ofstream(dir_ / "script.json") << json;
        script_ = true;
    }
    /// The configuration of the runs that follow, readable by its owner only (it may hold the
    /// partner's secrets).
    void Config(const platform::Json& config) {
        const auto file = dir_ / "config.json";
        std::ofstream(file) << config.dump();
        std::filesystem::permissions(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        config_ = true;
    }

    /// Runs headless with these flags; the exit code.
    int Headless(const std::string& flags, Pacing pacing = Pacing::Fast) const {
        return System(Executable() + " --headless " + Args(flags, pacing) + " > " + Out() +
                      " 2>&1");
    }
    /// Runs in the real window on a virtual display; the exit code. Leak checks stay with the
    /// unit tests: the display and GL libraries keep a few blocks at exit.
    int InWindow(const std::string& flags, Pacing pacing = Pacing::Fast) const {
        return System(
            "xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_AUDIODRIVER=dummy "
            "ASAN_OPTIONS=detect_leaks=0 " +
            Executable() + " " + Args(flags, pacing) + " > " + Out() + " 2>&1");
    }

    /// The state the last run dumped at its end; a discarded value when there is none.
    platform::Json State() const {
        return platform::Json::parse(platform::ReadFile(StateFile()).value_or(""), nullptr, false);
    }
    /// The game's log file and what the last run printed.
    std::string Log() const {
        return platform::ReadFile(Data() / "logs" / "galerun.log").value_or("");
    }
    std::string Output() const { return platform::ReadFile(dir_ / "out.txt").value_or(""); }

private:
    static std::string Executable() {
#ifdef GALERUN_EXE
        return GALERUN_EXE;
#else
        return "galerun";
#endif
    }
    std::string Args(const std::string& flags, Pacing pacing) const {
        std::string args = pacing == Pacing::Fast ? "--fast" : "";
        args += " --data-dir " + Data().string() + " --dump-state " + StateFile().string();
        if (script_) args += " --script " + (dir_ / "script.json").string();
        if (config_) args += " --config " + (dir_ / "config.json").string();
        return args + " " + flags;
    }
    std::string Out() const {
        return (dir_ / "out.txt").string();
    }
    static int System(const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
    bool script_ = false;
    bool config_ = false;
};

}  // namespace testing_support
