#include "platform/json.h"

#include <fmt/format.h>

#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Builds the document from the parser's events. The parser itself does not recurse, so
// the depth check here is the only thing between a deep text and the stack.
class BoundedBuilder {
public:
    explicit BoundedBuilder(const JsonLimits& limits) : limits_(limits) {}

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool v) { return Add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Add(Json(v)); }
    bool string(Json::string_t& v) { return Add(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return Fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(Json::string_t& k) {
        Frame& frame = stack_.back();
        // Counts every key event, so repeated keys use up the limit even though they add no slot.
        if (++frame.keys > limits_.maxKeys)
            return Fail(fmt::format("an object has more than {} keys", limits_.maxKeys));
        frame.key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        // The library's messages start with a bracketed exception name and number; only the
        // readable part after "] " is kept.
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        errorByte_ = position;
        return Fail(std::move(what));
    }

    Json& Root() { return root_; }
    const std::string& Error() const { return error_; }
    size_t ErrorByte() const { return errorByte_; }

private:
    struct Frame {
        Json* value;
        std::string key;  ///< the key waiting for its value
        size_t keys = 0;
        std::unordered_map<std::string, size_t> index;  ///< key -> slot, once the object is big
    };
    // An index costs one map node and a copy of the key per slot, which small objects never pay.
    static constexpr size_t kIndexFrom = 16;  ///< a scan is cheaper below this

    bool Fail(std::string why) {
        // The first reason is kept; a later failure does not overwrite it.
        if (error_.empty()) error_ = std::move(why);
        return false;
    }

    bool Open(Json container) {
        // Checked before the container is placed, so the document never exceeds the limit: with
        // maxDepth 64, the 64th nested container opens while 63 frames are on the stack, and the
        // 65th is refused.
        if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
            return Fail(fmt::format("nested deeper than {} levels", limits_.maxDepth));
        Json* slot = Place(std::move(container));
        stack_.push_back({slot, {}, 0, {}});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }
    bool Add(Json value) {
        Place(std::move(value));
        return true;
    }

    // Puts a value where the parser is: the root, the end of an array or an object's key.
    // Pointers into the parent stay valid: a parent does not grow while a child is open.
    Json* Place(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& frame = stack_.back();
        if (frame.value->is_array()) {
            auto& array = frame.value->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        // ordered_json keeps an object as a vector of pairs. Working on that vector gives access
        // by position and appends without the map's own linear search for the key.
        auto& slots =
            static_cast<Json::object_t::Container&>(frame.value->get_ref<Json::object_t&>());
        if (auto existing = Find(frame, slots)) {
            // The slot keeps its first position: {"a":1,"b":2,"a":3} becomes a:3, b:2.
            slots[*existing].second = std::move(value);  // a repeated key: the last one wins
            return &slots[*existing].second;
        }
        // With 15 slots filled, the 16th new key makes 15 + 1 >= 16: the 15 old keys are indexed,
        // then the new one as slot 15. From then on the index is not empty and must get every new
        // key, or Find would miss it.
        if (!frame.index.empty() || slots.size() + 1 >= kIndexFrom) {
            if (frame.index.empty()) {
                for (size_t i = 0; i < slots.size(); ++i) frame.index.emplace(slots[i].first, i);
            }
            // Must come before the append: the key is moved away there, and slots.size() is the
            // new slot's position only until the vector grows.
            frame.index.emplace(frame.key, slots.size());
        }
        slots.emplace_back(std::move(frame.key), std::move(value));
        return &slots.back().second;
    }
    static std::optional<size_t> Find(const Frame& frame, const Json::object_t::Container& slots) {
        // An empty index means the object is still small, so the scan below passes at most 15
        // keys.
        if (!frame.index.empty()) {
            auto it = frame.index.find(frame.key);
            return it == frame.index.end() ? std::nullopt : std::optional<size_t>(it->second);
        }
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].first == frame.key) return i;
        }
        return std::nullopt;
    }

    const JsonLimits& limits_;
    Json root_;
    // One frame per open container, innermost last; its size is the current depth.
    std::vector<Frame> stack_;
    std::string error_;
    size_t errorByte_ = 0;
};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, const JsonLimits& limits, std::string* error,
                              size_t* errorByte) {
    auto fail = [&](std::string why, size_t byte) -> std::optional<Json> {
        if (error) *error = std::move(why);
        if (errorByte) *errorByte = byte;
        return std::nullopt;
    };
    if (text.size() > limits.maxBytes)
        return fail(fmt::format("larger than {} bytes", limits.maxBytes), 0);
    // JSON never holds a raw NUL (inside a text it is escaped), and the parser would take one
    // for the end of the text, reading what came before it as the whole answer.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        return fail("a NUL byte", nul);
    BoundedBuilder builder(limits);
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        return fail(builder.Error().empty() ? "not JSON" : builder.Error(), builder.ErrorByte());
    return std::move(builder.Root());
}

// Recurses once per level: documents read with ParseJson are at most JsonLimits::maxDepth deep.
bool SameValue(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        // Equal sizes and unique keys make one direction enough: if each key of a is in b, b has
        // no others.
        for (const auto& [key, value] : a.items()) {
            const auto other = b.find(key);
            if (other == b.end() || !SameValue(value, *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameValue(a[i], b[i])) return false;
        return true;
    }
    // Reached by scalars and by values of different kinds; an array never equals an object.
    return a == b;
}

// Decodes each sequence and checks the resulting code point. C3 A9 gives 3 from the lead byte,
// then (3 << 6) | 0x29 = 0xE9, which is valid for two bytes. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        size_t extra;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            // A continuation byte with no lead before it, or a byte from 0xF8 up.
            return false;
        }
        // Keeps the loop below inside the text; i < n, so the subtraction cannot wrap.
        if (n - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Refuses code points written longer than needed (C0 80 decodes to 0, below 0x80), those
        // past the Unicode range (F4 90 80 80 gives 0x110000) and UTF-16 surrogates.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> StringAt(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(std::string(key));
    // An empty string is still returned as a value, so callers can tell it from a missing key.
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace platform
