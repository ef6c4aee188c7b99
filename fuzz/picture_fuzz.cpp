// Arbitrary bytes as a downloaded ad picture: the header check bounds what may be decoded,
// and whatever decodes is exactly the size its header named, within the bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/internal/sdl_window.h"
#include "engine/media/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto header = engine::ReadPictureHeader(bytes, nullptr);
    const auto image = engine::SdlDecodeImage(bytes, nullptr);
    if (image) {
        if (!header || image->width != header->width || image->height != header->height ||
            image->pixels.size() != static_cast<size_t>(image->width) * image->height * 4)
            __builtin_trap();
    }
    return 0;
}
