// What a downloaded picture may claim before it is decoded.
#include "engine/media/picture_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::PictureHeader;

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A PNG signature and IHDR chunk naming `w` x `h`; nothing after it.
std::vector<uint8_t> PngHead(uint32_t w, uint32_t h) {
    // The four bytes 0, 0, 0, 13 are the length of the IHDR data: two sizes of four bytes and five
    // single-byte fields.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers with the highest byte first: 640 becomes 0, 0, 2, 0x80.
    for (uint32_t v : {w, h})
        for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
    // Five header fields, then four zero bytes in the place of the checksum. The accepted cases
    // show that the reader does not compare it.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

// A JPEG start, an APP0 segment and a baseline frame header naming `w` x `h`.
std::vector<uint8_t> JpegHead(uint16_t w, uint16_t h) {
    // A segment's length includes its own two bytes, so 4 covers the length and 'J', 'F'. The
    // frame's 11 covers everything from its length to the last byte added below.
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xC0, 0, 11, 8};
    // A JPEG frame header names the height before the width, hence the swapped order.
    for (uint16_t v : {h, w})
        for (int shift : {8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
    for (uint8_t v : {1, 1, 0x11, 0}) b.push_back(v);
    return b;
}

TEST(PictureHeaderTest, OnlyPngAndJpegWithinTheBoundsPass) {
    // The bounds work separately: 4096 x 2048 passes, 4097 x 1 fails on its side, and 4096 x 4096
    // fails on its pixel count although both sides are allowed. 0x80000000 is one more than a
    // 32-bit int can hold. The segment of length 200 runs past the data, and length 0 is less than
    // the two bytes of the length field itself.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        // Compared only for accepted pictures; the zeros in the other rows are fillers.
        int width, height;
    } cases[] = {
        {"a PNG", PngHead(640, 336), true, 640, 336},
        {"a JPEG", JpegHead(160, 160), true, 160, 160},
        {"the largest side", PngHead(4096, 2048), true, 4096, 2048},
        {"a side too long", PngHead(4097, 1), false, 0, 0},
        {"too many pixels", PngHead(4096, 4096), false, 0, 0},
        {"a huge PNG", PngHead(100000, 100000), false, 0, 0},
        {"a width past int", PngHead(0x80000000u, 1), false, 0, 0},
        {"no pixels", PngHead(0, 10), false, 0, 0},
        {"a huge JPEG", JpegHead(65535, 65535), false, 0, 0},
        {"a JPEG of height 0", JpegHead(100, 0), false, 0, 0},
        {"an SVG", Bytes("<svg width='100000' height='100000'/>"), false, 0, 0},
        {"a BMP", Bytes("BM6\0\0\0\0\0\0\0"), false, 0, 0},
        {"a GIF", Bytes("GIF89a\xff\xff\xff\xff"), false, 0, 0},
        {"a PNG cut short", Bytes("\x89PNG\r\n\x1a\n"), false, 0, 0},
        {"a JPEG with no frame", {0xFF, 0xD8, 0xFF, 0xE0, 0, 200}, false, 0, 0},
        {"a JPEG segment of length 0", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0xFF, 0xC0}, false, 0, 0},
        {"nothing", {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the check below.
        std::string why;
        const auto header = engine::ReadPictureHeader(c.bytes, &why);
        EXPECT_EQ(header.has_value(), c.ok) << c.what << ": " << why;
        if (header && c.ok) {
            EXPECT_EQ(header->width, c.width) << c.what;
            EXPECT_EQ(header->height, c.height) << c.what;
        }
        // A rejection must also say why, not just return an empty result.
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.what;
        }
    }
}

}  // namespace
