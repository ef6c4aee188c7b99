// Arbitrary bytes as the --config file: refused with a reason or read, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)app::Config::FromText(std::string(reinterpret_cast<const char*>(data), size), "/fuzz",
                                &error);
    return 0;
}
