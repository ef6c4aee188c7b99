#pragma once
// The game's one JSON type: object keys keep their insertion order, so records are written
// in declaration order. Dump() with no indent writes no white space.
#include <nlohmann/json.hpp>

namespace platform {
using Json = nlohmann::ordered_json;
}  // namespace platform
