#pragma once
// An int kept XOR-masked in memory, so a memory scanner does not find the clear value.
// Raises OnChanged when the value changes. Only valOut (the clear value) is serialized.
#include <cstdint>
#include <string>

#include "engine/core/event.h"

namespace game {

class SecureInt {
public:
    SecureInt(int value = 0);  // implicit on purpose: SecureInt coins = 5;

    int Get() const { return val ^ Mask(); }
    void Set(int value);
    void Increment(int delta);
    operator int() const { return Get(); }
    std::string ToString() const { return std::to_string(Get()); }

    /// Listeners of value changes; copied with the value.
    engine::Event<SecureInt>& OnChanged() { return onChanged; }

    /// Serializer hooks: valOut is what is written and read.
    void OnBeforeSerialize() { valOut = Get(); }
    void OnAfterDeserialize() { val = valOut ^ Mask(); }

    /// The process-wide mask, chosen at first use.
    static int32_t Mask();

    int32_t valOut = 0;

    /// The masked value, for tests that check the clear value is not in memory.
    int32_t MaskedValue() const { return val; }

private:
    int32_t val = 0;
    engine::Event<SecureInt> onChanged;
};

}  // namespace game
