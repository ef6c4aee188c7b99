#pragma once
// The cipher of the save files: AES-256-CBC with PKCS#7 padding, with a key and an IV derived
// by PBKDF2-HMAC-SHA1 (1000 iterations) from four configured strings. The key and the IV
// depend on nothing else, so they are derived once per process and reused. Every file holds
// the cipher bytes only: no header, no IV, no length.
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace game {

/// The four strings behind the key and the IV. Files written with one set cannot be read with
/// another, so every build that shares save files must use the same ones.
struct CryptoSettings {
    std::string password1 = "GaleRunSavePassKey2026";   // 22 characters
    std::string salt1 = "GaleRunSaveSaltValue#01";      // 23
    std::string password2 = "GaleRunIVPasswordText42";  // 23
    std::string salt2 = "GaleRunIVSaltTextValue9";      // 23

    /// Reads "password1", "salt1", "password2" and "salt2" from a JSON object; absent keys keep
    /// the built-in values. Nothing, with the reason, when a value is not printable ASCII
    /// text of its length.
    static std::optional<CryptoSettings> FromJson(const platform::Json& j, std::string* error);
    bool operator==(const CryptoSettings&) const = default;
};

class Crypto {
public:
    /// The cipher bytes of `plainText`, or nothing (with "Exception caught " and the reason
    /// logged) when it cannot be encrypted: only an empty text fails.
    static std::optional<std::string> Encrypt(std::string_view plainText);
    /// The text inside `cipherText`, or "" (with "Exception caught " and the reason logged).
    static std::string Decrypt(std::string_view cipherText);

    /// Each character's code plus its index (the characters are taken as bytes).
    static std::u32string TransformString(std::string_view str);
    static std::string GetKey();  ///< 32 bytes
    static std::string GetIV();   ///< 16 bytes

    /// The cipher steps without the failure handling: std::invalid_argument on empty input,
    /// std::runtime_error on a cipher failure.
    static std::string EncryptStringToBytes(std::string_view plainText);
    static std::string DecryptStringFromBytes(std::string_view cipherText);

    /// Replaces the four strings; the key and the IV are derived again on next use.
    static void Configure(const CryptoSettings& settings);
    static CryptoSettings Settings();
};

}  // namespace game
