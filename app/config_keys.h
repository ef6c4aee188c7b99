#pragma once
// Every key the configuration file may hold, in one list (app/config_keys.cpp): a subsystem
// that reads a new key adds one line there. At start a key not in the list is warned about (a
// misspelling would otherwise be ignored in silence), a number outside its range and a URL the
// network layer would refuse stop the start.
#include <string>
#include <vector>

#include "platform/json.h"

namespace app {

struct ConfigKey {
    enum class Kind { Any, Number, Url };
    const char* path;  ///< dotted; "*" stands for any one key (a placement's name)
    Kind kind = Kind::Any;
    double min = 0;
    double max = 0;

    static ConfigKey Number(const char* path, double min, double max) {
        return {path, Kind::Number, min, max};
    }
    static ConfigKey Url(const char* path) { return {path, Kind::Url}; }
};

const std::vector<ConfigKey>& KnownConfigKeys();

struct ConfigCheck {
    std::vector<std::string> warnings;  ///< keys nobody reads
    std::string error;                  ///< the first value that stops the start; "" if none
};

/// Checks a configuration's keys and values against KnownConfigKeys().
ConfigCheck CheckConfig(const platform::Json& values);

}  // namespace app
