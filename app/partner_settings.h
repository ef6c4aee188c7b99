#pragma once
// The game's partner account with the Tavlo service, from the "partner" object of the
// --config file and the environment (GALERUN_PARTNER_URL, GALERUN_PARTNER_KEY,
// GALERUN_PARTNER_SECRET, GALERUN_PARTNER_APP_ID, GALERUN_PARTNER_PACKAGE; the environment
// wins). The key and the secret are never built in, logged or dumped; a configuration file
// that holds them must be readable by its owner only.
//
// Without a partner URL the game runs the partner stand-in itself, with development
// credentials made up once for its data folder.
#include <filesystem>
#include <optional>
#include <string>

#include "app/config.h"
#include "game/rewards/tvl_service.h"

namespace app {

struct PartnerConfig {
    game::TVLSettings settings;  ///< the URL, key, secret and app id stay empty for the stand-in
    bool useStandIn = true;      ///< no partner URL was given
};

/// The partner settings; nothing, with the reason, when they are incomplete or unsafe.
std::optional<PartnerConfig> ReadPartnerConfig(const Config& config,
                                               const std::filesystem::path& configFile,
                                               std::string* error);

/// The phone settings of the desktop: "sharedStorageRoot" (default: DATA/shared-storage) and
/// "storagePermission" ("granted", "denied", "ask-grant", "ask-deny"; default "granted").
bool ConfigurePhone(const Config& config, const std::filesystem::path& dataFolder,
                    std::string* error);

}  // namespace app
