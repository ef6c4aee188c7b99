#pragma once
// Development credentials for the partner service stand-in: a partner key (40 letters and
// digits), a client secret (100) and an app id (16 digits), made up once per data folder and
// kept in an owner-only file there. The game and the stand-in both read them; neither logs
// them.
#include <filesystem>
#include <optional>
#include <string>

namespace devservices {

struct PartnerCredentials {
    std::string key;
    std::string secret;
    std::string appId;
};

/// The file's name inside a data folder.
inline constexpr const char* kDevCredentialsFile = "partner-credentials.json";

/// Reads the credentials kept in `file`, or makes up new ones and writes them there
/// (owner-only) when the file is missing. Nothing, with a reason, when the file cannot be
/// read or written or holds something else.
std::optional<PartnerCredentials> LoadOrCreateDevCredentials(const std::filesystem::path& file,
                                                             std::string* error);

/// `length` characters drawn from `alphabet` by the system's secure random source.
std::string SecureRandomText(size_t length, std::string_view alphabet);

}  // namespace devservices
