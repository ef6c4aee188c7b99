/*
 * Finds a picture's format and size from its leading bytes, without decoding any pixels.
 * ReadPictureHeader picks the format by signature, lets PngHeader or JpegHeader dig out the width
 * and height, then applies the same size limits to both. Big32 and Big16 do not check bounds, so
 * their callers must do so first.
 */
#include "engine/media/picture_header.h"

#include <array>
#include <cstring>

namespace engine {
namespace {

uint32_t Big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t Big16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// PNG: the signature, then the IHDR chunk with the width and height.
std::optional<PictureHeader> PngHeader(std::span<const uint8_t> b) {
    // After the 8-byte signature come a 4-byte chunk length and the type at 12, so the width sits
    // at 16, the height at 20, and 24 bytes are enough.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t w = Big32(b.data() + 16), h = Big32(b.data() + 20);
    // -1 stands for a size no int can hold; the caller's check for w <= 0 refuses it.
    if (w > INT32_MAX || h > INT32_MAX) return PictureHeader{PictureHeader::Format::Png, -1, -1};
    return PictureHeader{PictureHeader::Format::Png, static_cast<int>(w), static_cast<int>(h)};
}

// JPEG: the segments after the start marker, up to the first frame header (SOF0-SOF15,
// without DHT, JPG and DAC), which holds the height and the width.
std::optional<PictureHeader> JpegHeader(std::span<const uint8_t> b) {
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
        const size_t length = Big16(&b[at + 2]);
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker (2), length (2), precision (1), height (2) and width (2) make nine bytes from
            // at; the length covers the last seven.
            if (length < 7 || at + 9 > b.size()) return std::nullopt;
            return PictureHeader{PictureHeader::Format::Jpeg, Big16(&b[at + 7]), Big16(&b[at + 5])};
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20. A jump past the end ends the loop.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<PictureHeader> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    static constexpr std::array<uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::optional<PictureHeader> header;
    if (bytes.size() >= kPng.size() && std::memcmp(bytes.data(), kPng.data(), kPng.size()) == 0) {
        header = PngHeader(bytes);
    } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        header = JpegHeader(bytes);
    } else {
        return fail("not a PNG or JPEG picture");
    }
    if (!header) return fail("the picture names no size");
    const int64_t w = header->width, h = header->height;
    // 4096 x 2048 is exactly 8,388,608 pixels and passes; 4096 x 4096 keeps to the side limit but
    // has too many pixels.
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
        w * h > kMaxPicturePixels) {
        return fail("a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels is larger than allowed");
    }
    return header;
}

}  // namespace engine
