/*
 * Reads the device id from a small JSON file in shared storage, with limits on the file's size and
 * nesting. GetDeviceId asks the permission hook, looks for the file under the storage hook's root,
 * then has ReadPhone load, check and parse it and cut out the id. The two hooks are the only
 * lasting state; until Connect fills them, the answer is an empty id.
 */
#include "game/rewards/device/tvl_login.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

namespace game {
namespace {

TVLHelper::Android::PermissionCheck& PermissionHook() {
    static TVLHelper::Android::PermissionCheck hook;
    return hook;
}

TVLHelper::Android::StorageRoot& StorageHook() {
    static TVLHelper::Android::StorageRoot hook;
    return hook;
}

// The file holds one flat object; deeper nesting is refused before a document is built.
constexpr int kMaxDepth = 16;

// Counts open brackets outside strings, so {"a":"[["} has depth 1, and a quote after a backslash
// does not end a string. With a limit of 16 the 17th open level is refused. Unbalanced brackets
// can pass; the parser rejects those.
bool NestingWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// The file's text when it is a regular file of at most `cap` bytes. Opened without
// blocking and checked after opening, so a FIFO or a device put in its place (another app
// owns that folder) is never read.
std::optional<std::string> ReadCapped(const std::string& path, size_t cap) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uint64_t>(info.st_size) <= cap) {
        // One byte more than the cap, so a file that grew after fstat is noticed: reading 65537
        // bytes makes `got` exceed the cap of 65536 and the text is dropped.
        text.emplace(cap + 1, '\0');
        size_t got = 0;
        for (ssize_t n;
             got < text->size() && (n = ::read(fd, text->data() + got, text->size() - got)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            // Setting `got` to cap + 1 sends a failed read through the same over-cap test below,
            // which discards any part already read.
            if (n < 0) {
                got = text->size();  // a read error: nothing is taken
                break;
            }
            got += static_cast<size_t>(n);
        }
        if (got > cap)
            text.reset();
        else
            text->resize(got);
    }
    ::close(fd);
    return text;
}

// Also true for empty text. The unsigned char parameter matters: std::isspace is undefined for
// negative char values, which UTF-8 bytes can be.
bool OnlyWhiteSpace(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void TVLHelper::Android::Connect(PermissionCheck hasPermission, StorageRoot externalPath) {
    PermissionHook() = std::move(hasPermission);
    StorageHook() = std::move(externalPath);
}

bool TVLHelper::Android::HasPermission(const std::string& permission) {
    // Calling an empty std::function throws, so an unconnected hook is answered here as "not
    // granted".
    return PermissionHook() && PermissionHook()(permission);
}

std::string TVLHelper::Android::GET_EXTERNAL_PATH() {
    return StorageHook() ? StorageHook()() : std::string();
}

std::string TVLLogin::FilePath() {
    const std::string root = TVLHelper::Android::GET_EXTERNAL_PATH();
    return root.empty() ? std::string() : root + TVLHelper::Constants::TAVLO_PATH;
}

std::string TVLLogin::GetDeviceId() const {
    try {
        if (!TVLHelper::Android::HasPermission(TVLHelper::Constants::READ_EXTERNAL_STORAGE))
            return {};
        if (!TavloFileExist()) return {};
        const auto phone = ReadPhone();
        if (!phone || phone->generated.empty() || OnlyWhiteSpace(phone->generated)) return {};
        return phone->generated;
    } catch (...) {
        // A hook or the file system may throw (say, out of memory): still no id, no failure.
        return {};
    }
}

bool TVLLogin::TavloFileExist() const {
    const std::string path = FilePath();
    std::error_code ec;
    // The error_code overload reports a missing or unreachable file as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::optional<TVLLogin::Phone> TVLLogin::ReadPhone() const {
    const auto text = ReadCapped(FilePath(), kMaxFileBytes);
    if (!text || !NestingWithin(*text, kMaxDepth)) return std::nullopt;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line tests.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto it = json.find("generated");
    if (it == json.end() || !it->is_string()) return std::nullopt;
    auto id = ExtractDeviceId(it->get<std::string>());
    if (!id) return std::nullopt;
    return Phone{std::move(*id)};
}

// "ab_1234_xyz" has underscores at 2 and 7, so the four characters from 3 are taken: "1234". Two
// adjacent underscores give an empty id rather than nothing, which GetDeviceId turns away.
std::optional<std::string> TVLLogin::ExtractDeviceId(const std::string& generated) {
    const size_t a = generated.find('_');
    if (a == std::string::npos) return std::nullopt;
    const size_t b = generated.find('_', a + 1);
    if (b == std::string::npos) return std::nullopt;
    return generated.substr(a + 1, b - a - 1);
}

}  // namespace game
