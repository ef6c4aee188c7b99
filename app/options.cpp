#include "app/options.h"

#include <CLI/CLI.hpp>

namespace app {

std::optional<Options> ParseOptions(int argc, char** argv, std::string& message, int& exitCode) {
    Options o;
    CLI::App cli{"Gale Run: collect the good ones, dodge the bad ones.", "galerun"};
    cli.add_flag("--headless", o.headless, "Run without a window (tests, bots, servers)");
    cli.add_option("--seconds", o.seconds, "Run this many game seconds, then quit")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--data-dir", o.dataDir,
                   "Folder for saves, settings and logs (default: the user's data folder)");
    cli.add_option("--config", o.configFile, "Configuration file (JSON)")->check(CLI::ExistingFile);
    cli.add_option("--seed", o.seed, "Seed of every random draw, to replay a run");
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
        ->check(CLI::NonNegativeNumber);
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
    cli.add_option("--opened-from-notification", o.openedFromNotification,
                   "Start as if the tap on this channel's notification had opened the game");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = cli.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        message = std::string(e.what()) + "\n\n" + cli.help();
        exitCode = 2;
        return std::nullopt;
    }
    o.seedGiven = cli.count("--seed") > 0;
    return o;
}

}  // namespace app
