#pragma once
// Command-line options of the galerun executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<double> seconds;  ///< run this many game seconds, then quit
    std::string dataDir;
    std::string configFile;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string scriptFile;
    std::string dumpStateFile;
    std::string serverTablesFile;  ///< seeds the embedded backend stand-in
};

/// Parses the arguments. On a bad flag or value: nothing, with the message and usage text
/// in `message` (exit code 2). On --help: nothing, with the usage text (exit code 0).
std::optional<Options> ParseOptions(int argc, char** argv, std::string& message, int& exitCode);

}  // namespace app
