#pragma once
// Thin layer over OpenSSL EVP for the save files: AES-256-CBC with PKCS#7 padding, and
// PBKDF2 with HMAC-SHA1. Failures are returned as text, never thrown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// PBKDF2-HMAC-SHA1 of `password` and `salt`: the first `length` bytes of its output.
std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int iterations,
                           size_t length);

struct CipherResult {
    std::optional<std::string> bytes;  ///< nothing on failure
    std::string error;                 ///< why it failed
};

/// AES-256-CBC with PKCS#7 padding; `key` is 32 bytes and `iv` 16.
CipherResult Aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain);
/// The inverse; fails on a length that is not a whole number of blocks or on bad padding.
CipherResult Aes256CbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher);

}  // namespace platform
