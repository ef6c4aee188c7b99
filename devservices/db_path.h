#pragma once
// Paths of the emulated realtime database: '/'-separated keys. Every key is checked here,
// before it reaches storage, so a request can only ever name a node of the tree.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devservices {

using DbPath = std::vector<std::string>;

/// Why `key` cannot name a node, or empty when it can.
std::string CheckDbKey(std::string_view key);

/// Splits "players/abc" into its keys; "" is the root. Nothing (with a reason) when a key
/// is empty or not allowed.
std::optional<DbPath> ParseDbPath(std::string_view text, std::string* error = nullptr);

/// The keys joined by '/': the storage form of a path.
std::string JoinDbPath(const DbPath& path);

}  // namespace devservices
