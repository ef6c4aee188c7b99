#pragma once
// The game's configuration: a JSON file (--config) over built-in defaults. Service URLs,
// ids and similar settings live here; secrets come from the environment or an owner-only
// file and are never logged.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/json.h"

namespace app {

struct Config {
    std::filesystem::path assetsFolder;          ///< where content lives
    float frameRate = 60;                        ///< frames per second of headless runs
    std::string bootScene = "_PersistentScene";  ///< the first scene (a development switch)
    platform::Json values =
        platform::Json::object();  ///< every key of the file, for the subsystems

    /// Reads a configuration file; nothing and a reason when it is missing or malformed.
    static std::optional<Config> Load(const std::filesystem::path& file, std::string* error);
    /// The same for the text of such a file; relative paths in it are taken from `folder`.
    static std::optional<Config> FromText(std::string_view text,
                                          const std::filesystem::path& folder, std::string* error);
};

}  // namespace app
