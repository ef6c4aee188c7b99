#include "game/foundations/secure_int.h"

#include <random>

namespace game {

int32_t SecureInt::Mask() {
    // Not drawn from the game's seeded source: the mask must not shift gameplay randomness.
    static const int32_t mask = [] {
        std::random_device device;
        int32_t m = 0;
        while (m == 0) m = static_cast<int32_t>(device());
        return m;
    }();
    return mask;
}

SecureInt::SecureInt(int value) : valOut(value), val(value ^ Mask()) {}

void SecureInt::Set(int value) {
    const int32_t masked = value ^ Mask();
    const int32_t old = val;
    val = masked;
    valOut = value;
    if (masked != old) onChanged.Raise();
}

void SecureInt::Increment(int delta) {
    Set(static_cast<int32_t>(static_cast<uint32_t>(Get()) + static_cast<uint32_t>(delta)));
}

}  // namespace game
