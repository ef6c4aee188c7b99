/*
 * Loads a data folder's partner credentials, or makes up a set and writes it on first use. A file
 * that is there but unreadable or incomplete is an error and is not rewritten, so a set already in
 * use is not silently replaced. New values come from SecureRandomText.
 */
#include "devservices/partner_credentials.h"

#include <openssl/rand.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/json.h"

namespace devservices {
namespace {

constexpr std::string_view kLettersAndDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// alphabet must hold 1 to 256 characters: an empty one divides by zero, and a longer one makes
// limit 0, so no byte is accepted.
std::string SecureRandomText(size_t length, std::string_view alphabet) {
    std::string text;
    text.reserve(length);
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - 256 % alphabet.size();
    while (text.size() < length) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) continue;
        // With 62 characters limit is 248, four full rounds of the alphabet; bytes 248 to 255 are
        // thrown away, as they would favour the first 8.
        if (byte < limit) text += alphabet[byte % alphabet.size()];
    }
    return text;
}

std::optional<PartnerCredentials> LoadOrCreateDevCredentials(const std::filesystem::path& file,
                                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PartnerCredentials> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        const auto text = platform::ReadFile(file);
        if (!text) return fail("cannot be read");
        // Parsing does not throw here; broken JSON comes back as a value that is not an object and
        // fails the test below.
        const auto j = platform::Json::parse(*text, nullptr, false);
        PartnerCredentials c;
        if (!j.is_object() || !j.contains("key") || !j.contains("secret") || !j.contains("appId") ||
            !j["key"].is_string() || !j["secret"].is_string() || !j["appId"].is_string())
            return fail("is not a set of partner credentials");
        c.key = j["key"].get<std::string>();
        c.secret = j["secret"].get<std::string>();
        c.appId = j["appId"].get<std::string>();
        if (c.key.empty() || c.secret.empty() || c.appId.empty())
            return fail("is not a set of partner credentials");
        ::chmod(file.c_str(), 0600);  // kept owner-only even if someone widened it
        return c;
    }
    PartnerCredentials c{SecureRandomText(40, kLettersAndDigits),
                         SecureRandomText(100, kLettersAndDigits),
                         SecureRandomText(16, "0123456789")};
    // Keeps the id a 16-digit number with no leading zero: "0482..." becomes "1482...".
    if (c.appId[0] == '0') c.appId[0] = '1';
    const platform::Json j = {{"key", c.key}, {"secret", c.secret}, {"appId", c.appId}};
    std::string why;
    if (!platform::EnsureFolder(file.parent_path(), &why) ||
        !platform::AtomicWriteFile(file, j.dump(2) + "\n", &why))
        return fail(why);
    return c;
}

}  // namespace devservices
