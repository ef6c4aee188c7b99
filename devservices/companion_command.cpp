/*
 * Offers the companion app on the command line. AddCompanionCommand declares the options and lets
 * the parser fill a CompanionCommand, with callbacks that only note the chosen action.
 * RunCompanionCommand is called after parsing; it turns those fields into a CompanionApp, performs
 * the action and returns the exit code.
 */
#include "devservices/companion_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "devservices/companion_app.h"
#include "devservices/service_server.h"

namespace devservices {

// Options and callbacks keep references to command, so it must outlive the parse. Defaults must
// already be set in it, because capture_default_str copies them into the help text here.
CLI::App* AddCompanionCommand(CLI::App& cli, CompanionCommand& command) {
    CLI::App* sub = cli.add_subcommand(
        "companion",
        "The Tavlo app's stand-in by hand: link, unlink or break a phone's device file");
    sub->add_option("--storage", command.storage,
                    "The phone's shared storage (the game's sharedStorageRoot)")
        ->required();
    sub->add_option("--partner-url", command.partnerUrl, "The partner service stand-in")
        ->capture_default_str();
    sub->add_option("--data", command.dataFolder,
                    "The data folder galerun-services runs with (for its admin token)")
        ->capture_default_str();
    // Exactly one action has to be given, so action is set once parsing succeeds.
    sub->require_subcommand(1);
    CLI::App* link = sub->add_subcommand(
        "link", "Write Tavlo/notes.txt and link its device (to a new account, or --account)");
    // Left out, accountId stays as it was; when empty, Link sends no account and the service picks
    // one.
    link->add_option("--account", command.accountId, "The Tavlo account to link the device to");
    link->callback([&command] { command.action = "link"; });
    sub->add_subcommand("unlink", "Unlink the device at the service and remove the file")
        ->callback([&command] { command.action = "unlink"; });
    sub->add_subcommand("malformed", "Write a device file that is not the Tavlo app's JSON")
        ->callback([&command] { command.action = "malformed"; });
    return sub;
}

// Returns 0 on success and 1 on failure, with results on stdout and errors on stderr.
int RunCompanionCommand(const CompanionCommand& command) {
    CompanionOptions options;
    options.storageRoot = command.storage;
    options.partnerUrl = command.partnerUrl;
    std::string error;
    // Writing a malformed file never contacts the service, so it works without an admin token or a
    // data folder.
    if (command.action != "malformed") {
        const auto token = ReadAdminTokenFile(command.dataFolder);
        if (!token) {
            std::fprintf(stderr,
                         "galerun-services companion: no admin token in %s (is it the --data of a "
                         "running galerun-services?)\n",
                         AdminTokenFile(command.dataFolder).c_str());
            return 1;
        }
        options.adminToken = *token;
    }
    CompanionApp app(options);
    if (command.action == "link") {
        const std::string account = app.Link(command.accountId, &error);
        if (account.empty()) {
            std::fprintf(stderr, "galerun-services companion: %s\n", error.c_str());
            return 1;
        }
        // DeviceId reads the id back from the file Link has just written, as Link returns only the
        // account.
        std::printf("linked device %s to account %s\n  device file %s\n", app.DeviceId().c_str(),
                    account.c_str(), app.DeviceFile().c_str());
        return 0;
    }
    // Read before the action, because Unlink removes the file that holds the id.
    const std::string device = app.DeviceId();
    // Any action other than "link" or "unlink" ends up in WriteMalformed, so a new subcommand
    // needs its own branch before this.
    const bool ok = command.action == "unlink" ? app.Unlink(&error) : app.WriteMalformed(&error);
    if (!ok) {
        std::fprintf(stderr, "galerun-services companion: %s\n", error.c_str());
        return 1;
    }
    // Unlinking without a readable id still succeeds and prints "(none)", since Unlink then skips
    // the service and just removes the file.
    if (command.action == "unlink") {
        std::printf("unlinked device %s\n  removed %s\n",
                    device.empty() ? "(none)" : device.c_str(), app.DeviceFile().c_str());
    } else {
        std::printf("wrote a malformed device file\n  device file %s\n", app.DeviceFile().c_str());
    }
    return 0;
}

}  // namespace devservices
