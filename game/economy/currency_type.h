#pragma once
// The two currencies. Their names are also data: an item's cost type and a wheel reward's key.
#include <cstdint>
#include <string_view>

namespace game {

enum class CurrencyType : int32_t { coins = 0, premium = 1 };

/// The value's own name: "coins" or "premium".
constexpr std::string_view CurrencyName(CurrencyType type) {
    return type == CurrencyType::coins ? "coins" : "premium";
}

}  // namespace game
