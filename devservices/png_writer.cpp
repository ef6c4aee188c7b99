/*
 * Builds a PNG in memory by nesting three formats: pixel rows with a filter byte each, a zlib
 * stream around them, and length-prefixed, checksummed chunks around that. Multi-byte PNG numbers
 * and the Adler-32 go through PutU32, most significant byte first.
 */
#include "devservices/png_writer.h"

#include <zlib.h>

#include <algorithm>

namespace devservices {
namespace {

uint32_t Crc32(const std::string& bytes, size_t from) {
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data()) + from;
    return static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), data, bytes.size() - from));
}

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length is written. An empty IEND chunk takes 12 bytes.
void Chunk(std::string& out, const char* type, const std::string& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    PutU32(out, Crc32(out, start));
}

// A zlib stream of stored blocks (each at most 65535 bytes) with its Adler-32.
std::string StoredZlib(const std::string& raw) {
    std::string z = "\x78\x01";
    size_t at = 0;
    // For 70000 bytes this writes a block of 65535 with flag 0 and one of 4465 with flag 1. The
    // do-while gives empty input its one final block, which the stream needs.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        // A stored block repeats its length with the bits inverted; both go low byte first.
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    const auto* data = reinterpret_cast<const Bytef*>(raw.data());
    PutU32(z, static_cast<uint32_t>(adler32_z(adler32(0, nullptr, 0), data, raw.size())));
    return z;
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * width * 4,
                   static_cast<size_t>(width) * 4);
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    // The explicit length 5 is needed because the zero bytes would otherwise end the string early.
    header +=
        std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", StoredZlib(raw));
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace devservices
