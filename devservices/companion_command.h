#pragma once
// `galerun-services companion ...`: the companion app driven by hand, for trying the game's
// Tavlo login against a partner stand-in run with galerun-services.
//
//   galerun-services companion --storage DIR link [--account ID]   # write the file, link
//   galerun-services companion --storage DIR unlink                # unlink, remove the file
//   galerun-services companion --storage DIR malformed             # a file the game rejects
//
// The partner stand-in is found at --partner-url (default http://127.0.0.1:8788) and its admin
// token in the admin-token file of --data (the folder galerun-services was started with).
#include <string>

namespace CLI {
class App;
}

namespace devservices {

struct CompanionCommand {
    std::string action;  ///< "link", "unlink" or "malformed"
    std::string storage;
    std::string partnerUrl = "http://127.0.0.1:8788";
    std::string dataFolder;
    std::string accountId;
};

/// Adds the "companion" subcommand, which fills `command` when it is given.
CLI::App* AddCompanionCommand(CLI::App& cli, CompanionCommand& command);
/// Runs it; the exit code (0 done, 1 failed), with what it did on stdout and why not on stderr.
int RunCompanionCommand(const CompanionCommand& command);

}  // namespace devservices
