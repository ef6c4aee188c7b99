#pragma once
// The game's one JSON type: object keys keep their insertion order, so records are written
// in declaration order. Dump() with no indent writes no white space.
//
// Every JSON text from outside the program (network answers, requests to the stand-ins,
// configuration, server tables, content, saves, the partner app's file) is read with
// ParseJson, never with Json::parse:
//
//   std::string why;
//   auto value = platform::ParseJson(body, platform::JsonLimits{}, &why);
//   if (!value) return Fail("the answer is not JSON: " + why);
//
// It checks the text against JsonLimits while it reads, before any document exists, so a
// hostile text cannot overflow the stack (every copy, dump and destructor of a document
// recurses once per level) nor cost more than linear time (an object's keys are indexed
// while it is built; a repeated key keeps its last value, as Json::parse does).
// Read fields by checked type afterwards (is_string() before get<std::string>()): a value
// of the wrong type is the input's fault, never an exception.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
using Json = nlohmann::ordered_json;

struct JsonLimits {
    size_t maxBytes = 4 << 20;  ///< the whole text
    int maxDepth = 64;          ///< arrays and objects inside each other
    size_t maxKeys = 10'000;    ///< keys of one object
};

/// The document `text` holds, or nothing (with a reason naming the limit or the syntax
/// error, and the byte it was found at) when it is malformed or goes past `limits`.
std::optional<Json> ParseJson(std::string_view text, const JsonLimits& limits = {},
                              std::string* error = nullptr, size_t* errorByte = nullptr);

/// Whether two documents hold the same value, whatever the order of their objects' keys
/// (numbers compare by value: 1 and 1.0 are the same).
bool SameValue(const Json& a, const Json& b);

/// Whether `text` is well-formed UTF-8 (what a JSON string must hold).
bool IsValidUtf8(std::string_view text);

/// The string at `key` of an object, or nothing when it is missing or not a string.
std::optional<std::string> StringAt(const Json& object, std::string_view key);

}  // namespace platform
