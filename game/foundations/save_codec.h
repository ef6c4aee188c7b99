#pragma once
// What a save file holds: the encrypted text of one value. Plain values (text, numbers, flags,
// date-times) are stored as their own text, records as their JSON. Kept apart from the save
// manager so that the fuzz target and tools reach it without the engine.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/log.h"
#include "game/foundations/crypto.h"
#include "game/foundations/json_record.h"
#include "platform/date_time.h"

namespace game {

/// Values stored as their own text rather than as JSON.
template <class T>
inline constexpr bool kIsPlainSave =
    std::is_same_v<T, std::string> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, platform::DateTime>;

/// What LoadFile gives: a plain value (its default when the file is missing or unreadable), or
/// a record that is absent in those cases.
template <class T>
using SaveValue = std::conditional_t<kIsPlainSave<T>, T, std::optional<T>>;

namespace save_text {
std::string ToText(const std::string& v);
std::string ToText(int v);
std::string ToText(float v);   ///< shortest text that reads back to the same float
std::string ToText(double v);  ///< shortest text that reads back to the same double
std::string ToText(bool v);
std::string ToText(platform::DateTime v);
bool FromText(std::string_view text, std::string& out);
bool FromText(std::string_view text, int& out);
bool FromText(std::string_view text, float& out);
bool FromText(std::string_view text, double& out);
bool FromText(std::string_view text, bool& out);
bool FromText(std::string_view text, platform::DateTime& out);
}  // namespace save_text

/// The bytes of a save file for `value`, or nothing (logged) when it cannot be encrypted.
template <class T>
std::optional<std::string> EncodeSave(const T& value) {
    if constexpr (kIsPlainSave<T>) {
        return Crypto::Encrypt(save_text::ToText(value));
    } else {
        return Crypto::Encrypt(json_record::ToText(value));
    }
}

/// The value in the bytes of save file `fileName`; unreadable bytes are logged and give the
/// default of a plain value, or no record.
template <class T>
SaveValue<T> DecodeSave(std::string_view bytes, std::string_view fileName) {
    const std::string text = Crypto::Decrypt(bytes);
    if (text.empty()) {
        engine::Log::Error("Decrypt failed!");
        return SaveValue<T>{};
    }
    if constexpr (kIsPlainSave<T>) {
        T value{};
        if (save_text::FromText(text, value)) return value;
        engine::Log::Error("Unable to read save {0}: the text is not a value of the saved kind",
                           fileName);
        return T{};
    } else {
        T record{};
        std::string error;
        if (json_record::ParseRecord(text, record, &error)) return record;
        engine::Log::Error("Unable to read save {0}: {1}", fileName, error);
        return std::nullopt;
    }
}

}  // namespace game
