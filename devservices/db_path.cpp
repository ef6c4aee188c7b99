/*
 * Turns path text into a list of keys and back: ParseDbPath cuts at the slashes and passes each
 * piece through CheckDbKey, so JoinDbPath can rejoin the keys it returned without any escaping.
 */
#include "devservices/db_path.h"

#include "platform/json.h"

namespace devservices {

namespace {
constexpr size_t kMaxKeyBytes = 768;
}

std::string CheckDbKey(std::string_view key) {
    if (key.empty()) return "a key is empty";
    if (key.size() > kMaxKeyBytes) return "a key is longer than 768 bytes";
    if (!platform::IsValidUtf8(key)) return "a key is not valid UTF-8";
    // unsigned char keeps UTF-8 bytes of 0x80 and up from comparing as negative and being taken
    // for control characters.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f) return "a key holds a control character";
        if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
            return "a key holds one of . $ # [ ] /";
    }
    return {};
}

std::optional<DbPath> ParseDbPath(std::string_view text, std::string* error) {
    DbPath path;
    if (text.empty()) return path;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string_view key =
            text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // An empty piece fails here, so "/a", "a//b" and "a/" are all refused; only a wholly empty
        // text means the root.
        if (std::string why = CheckDbKey(key); !why.empty()) {
            if (error) *error = why;
            return std::nullopt;
        }
        path.emplace_back(key);
        if (slash == std::string_view::npos) return path;
        start = slash + 1;
    }
}

std::string JoinDbPath(const DbPath& path) {
    std::string joined;
    for (const auto& key : path) {
        if (!joined.empty()) joined += '/';
        joined += key;
    }
    return joined;
}

}  // namespace devservices
