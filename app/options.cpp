/*
 * Turns the command line into an Options value or a message with an exit code. CLI11 converts and
 * checks single values first; CheckValues then compares options with each other and looks at the
 * output paths, which needs the finished parse. Either stage can end the run before the game is
 * set up.
 */
#include "app/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>

#ifndef GALERUN_VERSION  // set by the build
#define GALERUN_VERSION "unknown"
#endif

namespace app {
namespace {

// Checks of values that CLI11's own checks do not cover; "" when they are fine.
std::string CheckValues(const Options& o, const std::string& seedText) {
    // The seed is stored unsigned, so a minus sign can't be seen in the parsed number; only the
    // raw text still shows it.
    if (!seedText.empty() && seedText.front() == '-')
        return "--seed: " + seedText + " is not a seed: a whole number, 0 or more";
    if (o.headless && !o.screenshotFile.empty())
        return "--screenshot needs the window: it cannot be used with --headless";
    // The default time counts too: --seconds 0.5 with --screenshot alone is refused, because
    // screenshotAt is 1. Equal times pass, and without --seconds there is no end to compare with.
    if (!o.screenshotFile.empty() && o.seconds && o.screenshotAt > *o.seconds)
        return "--screenshot-at " + CLI::detail::to_string(o.screenshotAt) +
               " is after the end of the run (--seconds " + CLI::detail::to_string(*o.seconds) +
               ")";
    // Output files are checked now, not at the end of a long run.
    for (const auto& [flag, file] : {std::pair{"--dump-state", &o.dumpStateFile},
                                     std::pair{"--screenshot", &o.screenshotFile}}) {
        if (file->empty()) continue;
        const std::filesystem::path path(*file);
        std::filesystem::path folder = path.parent_path();
        // A bare name such as state.json has no parent path, so the current folder is the one
        // tested.
        if (folder.empty()) folder = ".";
        // With an error code is_directory does not throw; a path that can't be queried just counts
        // as no folder.
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            return std::string(flag) + ": " + *file + " is a folder, not a file";
        // The output file itself need not exist yet, so the test is on its folder.
        if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
            return std::string(flag) + ": " + *file + " cannot be written (its folder " +
                   folder.string() + " is missing or not writable)";
    }
    return {};
}

// A readable refusal instead of CLI11's range text for a value that is no number at all.
CLI::Validator Seconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            // Written as !(value >= 0) so that NaN is refused as well, since every comparison with
            // it is false. 0 and 1e9 pass; -1 and "abc" do not.
            if (!CLI::detail::lexical_cast(text, value) || !(value >= 0) || value > 1e9)
                return "\"" + text + "\" is not a number of seconds from 0 to 1e9";
            return {};
        },
        "SECONDS");
}

}  // namespace

// message and exitCode are written only when nothing is returned; on success both keep the
// caller's values.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& message, int& exitCode) {
    Options o;
    CLI::App cli{"Gale Run: collect the good ones, dodge the bad ones.", "galerun"};
    cli.add_flag("--headless", o.headless, "Run without a window (tests, bots, servers)");
    cli.add_flag("--fast", o.fast,
                 "Run frames back to back instead of in real time (same game time; paced while "
                 "a request to a service is out): bots, tests, balance runs");
    cli.add_option("--seconds", o.seconds, "Run this many game seconds, then quit")
        ->check(Seconds());
    cli.add_option("--data-dir", o.dataDir,
                   "Folder for saves, settings and logs (default: the user's data folder)");
    // ExistingFile runs during the parse, so a missing file ends as a usage error with exit code 2
    // before anything tries to read it.
    cli.add_option("--config", o.configFile, "Configuration file (JSON)")->check(CLI::ExistingFile);
    std::string seedText;
    // The callback keeps the argument as typed for CheckValues; seedText stays empty when the flag
    // is absent. It is captured by reference, so it has to outlive the parse below.
    cli.add_option("--seed", o.seed, "Seed of every random draw, to replay a run")
        ->each([&seedText](const std::string& text) { seedText = text; });
    cli.add_option("--script", o.scriptFile, "Input script (JSON) for headless runs")
        ->check(CLI::ExistingFile);
    cli.add_option("--dump-state", o.dumpStateFile,
                   "Write the game state as JSON to this file at exit");
    cli.add_option("--decrypt-save", o.decryptSaveFile,
                   "Print the plain text of one save file and exit")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", o.screenshotFile,
                   "Write a PNG of the window to this file (see --screenshot-at)");
    cli.add_option("--screenshot-at", o.screenshotAt,
                   "Game second at which --screenshot is taken (default 1)")
        ->check(Seconds());
    cli.add_option("--scene", o.scenes, "Also load this scene after the boot scene (repeatable)");
    cli.add_option("--server-tables", o.serverTablesFile,
                   "Seed the built-in backend stand-in with these server tables (JSON)")
        ->check(CLI::ExistingFile);
    cli.add_option("--level", o.level,
                   "Start this level (an id of the level table, or \"endless\") once the main "
                   "menu is up");
    cli.add_flag("--autoplay", o.autoplay,
                 "A bot plays through the pointer: it steers to the good things and away from "
                 "the bad ones (seeded by --seed)");
    cli.add_flag("--verbose", o.verbose,
                 "Show every log line in the terminal, also the raw server values, cloud saves "
                 "and vibrations it leaves out (the log file always has them)");
    cli.add_option("--opened-from-notification", o.openedFromNotification,
                   "Start as if the tap on this channel's notification had opened the game");
    cli.set_version_flag("--version", "galerun " GALERUN_VERSION, "Print the version and exit");
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must come before the general one; otherwise both would exit with code 2 and an error text.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = cli.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        message = std::string("galerun ") + GALERUN_VERSION + "\n";
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        message = std::string(e.what()) + "\n\n" + cli.help();
        exitCode = 2;
        return std::nullopt;
    }
    // 0 is a valid seed, so the value alone can't tell "--seed 0" from no seed; the count can.
    o.seedGiven = cli.count("--seed") > 0;
    if (std::string why = CheckValues(o, seedText); !why.empty()) {
        message = why + "\n\n" + cli.help();
        exitCode = 2;
        return std::nullopt;
    }
    return o;
}

}  // namespace app
