#pragma once
// A running hash of what a component shows. Fields of the components the screen is made from
// are written directly by game code, so no setter can count their writes: each frame the
// engine hashes what the enabled drawn components show instead (a few dozen numbers and
// strings), and with the counted writes (transforms, rectangles, the hierarchy) an unchanged
// value means an unchanged screen, which is then neither laid out nor walked again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class DrawnState {
public:
    template <class T>
    requires std::is_trivially_copyable_v<T> DrawnState& Add(const T& value) {
        return Bytes(&value, sizeof value);
    }
    DrawnState& Add(const std::string& text) {
        Add(text.size());
        return Bytes(text.data(), text.size());
    }
    uint64_t Value() const { return hash_; }

private:
    DrawnState& Bytes(const void* data, size_t size) {
        // FNV-1a.
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
        return *this;
    }
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace engine
