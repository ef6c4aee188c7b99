#pragma once
// The one random source of the game. Seeded once per run (the --seed flag), so a run can be
// replayed exactly. The generator and its mapping to numbers are our own, so a seed gives the
// same numbers with every compiler and standard library.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return seed_; }

    uint64_t NextU64();
    /// Uniform in [0, 1], both ends included.
    float Value();
    /// Uniform in [min, max], both ends included.
    float Range(float min, float max);
    /// Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);

    /// The process-wide source that game code draws from.
    static Random& Global();

private:
    uint64_t seed_ = 0;
    uint64_t state_[4] = {};
};

}  // namespace engine
