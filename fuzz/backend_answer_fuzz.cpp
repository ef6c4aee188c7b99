// Arbitrary bytes as the backend's answers: a push poll, a sign-in, a device registration, a
// database read and an error body. Each decoder reads by checked type: it may refuse, never
// crash or throw.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/backend.h"
#include "platform/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto poll = platform::DecodePushPoll(text, 0);
    for (const auto& m : poll.messages) {
        for (const auto& [key, value] : m.data) (void)(key.size() + value.size());
    }
    if (const auto j = platform::ParseJson(text)) {
        (void)platform::StringAt(*j, "localId");
        (void)platform::StringAt(*j, "token");
        (void)platform::StringAt(*j, "error");
        (void)j->dump(-1, ' ', false, platform::Json::error_handler_t::replace);
    }
    return 0;
}
