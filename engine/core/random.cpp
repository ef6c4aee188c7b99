/*
 * Produces a repeatable number sequence from a 64-bit seed. Seeding fills four state words, each
 * draw advances them, and the other methods map one draw to a float or an integer, so an extra
 * call shifts every later number.
 */
#include "engine/core/random.h"

namespace engine {
namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must lie in 1..63, since shifting by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    // x advances with each call, so the words differ and cannot all be zero, a state the generator
    // would never leave.
    for (auto& s : state_) s = SplitMix(x);
}

// xoshiro256**
uint64_t Random::NextU64() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

float Random::Value() {
    // A float holds 24 bits exactly, and dividing by the largest such value makes 1.0 reachable.
    constexpr uint32_t kMax = (1u << 24) - 1;
    return static_cast<float>(NextU64() >> 40) / static_cast<float>(kMax);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int maxExclusive) {
    // An empty range uses up no draw.
    if (maxExclusive <= min) return min;
    // Widened first, because the span from INT_MIN to INT_MAX does not fit an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextU64() % span));
}

Random& Random::Global() {
    static Random random;
    return random;
}

}  // namespace engine
