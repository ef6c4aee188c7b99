#pragma once
// Command-line options of the galerun executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool fast = false;  ///< frames back to back, paced only while a request is in flight
    std::optional<double> seconds;  ///< run this many game seconds, then quit
    std::string dataDir;
    std::string configFile;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string scriptFile;
    std::string dumpStateFile;
    std::string decryptSaveFile;         ///< print this save file's plain text and exit
    std::string screenshotFile;          ///< a PNG of the window, written at screenshotAt
    double screenshotAt = 1.0;           ///< game seconds
    std::vector<std::string> scenes;     ///< loaded additively after the boot scene
    std::string serverTablesFile;        ///< seeds the embedded backend stand-in
    std::string openedFromNotification;  ///< the channel whose notification's tap started the game
    std::string level;                   ///< a level id, or "endless", started once the menu is up
    bool autoplay = false;               ///< a bot plays the levels through the pointer
    bool verbose = false;                ///< the terminal shows every log line
};

/// Parses the arguments. On a bad flag or value: nothing, with the message and usage text
/// in `message` (exit code 2). On --help: nothing, with the usage text (exit code 0).
std::optional<Options> ParseOptions(int argc, char** argv, std::string& message, int& exitCode);

}  // namespace app
