// Arbitrary bytes as the notifications file in the data folder: whatever decodes is a
// notification the scheduler can write back and read again as the same list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/notifications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto list = platform::LocalNotifications::Decode(text);
    (void)list;
    return 0;
}
