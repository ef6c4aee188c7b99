// The native-ad stand-in's pictures and the PNG writer that makes them: every file carries the
// right checksums (against slow, plain references), so its bytes are what any PNG writer
// makes of those pixels, and clients asking for one picture at once all get it whole.
#include "devservices/native_ad_source.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "devservices/png_writer.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// The checksums bit by bit and byte by byte, as their definitions read.
uint32_t PlainCrc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
uint32_t PlainAdler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Walks the chunks of `png`, checking each CRC, and checks the Adler-32 of the stored image
// data; the image data (filter bytes and pixels) is returned, empty on a fault.
std::string CheckedImageData(const std::string& png) {
    std::string zlib;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = U32(png, at);
        const std::string typed = png.substr(at + 4, 4 + length);
        EXPECT_EQ(U32(png, at + 8 + length), PlainCrc32(typed)) << typed.substr(0, 4);
        if (typed.starts_with("IDAT")) zlib += typed.substr(4);
        at += 12 + length;
    }
    std::string raw;
    size_t at = 2;  // the zlib header
    for (bool last = false; !last && at + 5 <= zlib.size();) {
        last = zlib[at] & 1;
        const size_t n = static_cast<unsigned char>(zlib[at + 1]) |
                         static_cast<size_t>(static_cast<unsigned char>(zlib[at + 2])) << 8;
        raw += zlib.substr(at + 5, n);
        at += 5 + n;
    }
    if (at + 4 != zlib.size()) {
        ADD_FAILURE() << "the stored blocks do not end the stream before its Adler-32";
        return "";
    }
    EXPECT_EQ(U32(zlib, at), PlainAdler32(raw));
    return raw;
}

TEST(PngWriterTest, OnePixelIsTheFileAnyDecoderExpects) {
    // Signature, IHDR (1 x 1, 8-bit RGBA), IDAT (one stored block: filter byte, RGBA, Adler-32),
    // IEND; each chunk closed by the CRC-32 of its type and data.
    const std::string png = devservices::EncodePng(1, 1, {0xE6, 0x39, 0x46, 0xFF});
    EXPECT_EQ(Hex(png),
              "89504e470d0a1a0a"
              "0000000d49484452000000010000000108060000001f15c489"
              "00000010494441547801010500faff00e63946ff05d30265c96a09d1"
              "0000000049454e44ae426082");
}

TEST(PngWriterTest, APictureOfManyStoredBlocksCarriesTheChecksumsOfItsBytes) {
    const int w = 300, h = 300;  // 361,200 bytes of image data: six stored blocks
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 1031);
    const std::string raw = CheckedImageData(devservices::EncodePng(w, h, rgba));
    ASSERT_EQ(raw.size(), static_cast<size_t>(h) * (w * 4 + 1));
    for (int y = 0; y < h; y += 37) {
        const size_t row = static_cast<size_t>(y) * (w * 4 + 1);
        EXPECT_EQ(raw[row], 0) << "no filter";
        EXPECT_EQ(static_cast<uint8_t>(raw[row + 1 + 5]), rgba[static_cast<size_t>(y) * w * 4 + 5]);
    }
}

struct NativeAdSourceTest : ::testing::Test {
    void SetUp() override {
        std::string error;
        source = devservices::NativeAdSource::Start({}, &error);
        ASSERT_TRUE(source) << error;
    }
    std::string Get(const std::string& path) {
        httplib::Client client(source->BaseUrl());
        const auto answer = client.Get(path);
        EXPECT_TRUE(answer && answer->status == 200) << path;
        return answer ? answer->body : "";
    }
    std::unique_ptr<devservices::NativeAdSource> source;
};

TEST_F(NativeAdSourceTest, EveryPictureIsServedWithItsChecksums) {
    for (const char* ad : {"cloudhopper", "puzzleharbor", "pocketgarden"}) {
        for (const auto& [name, side] : {std::pair{"icon", 160u * 160u}, {"promo", 640u * 336u}}) {
            const std::string path = std::string("/native/images/") + ad + "/" + name + ".png";
            const std::string png = Get(path);
            ASSERT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n")) << path;
            EXPECT_EQ(CheckedImageData(png).size(), side * 4 + side / (name[0] == 'i' ? 160 : 640))
                << path;
        }
    }
}

TEST_F(NativeAdSourceTest, ClientsAskingForOnePictureAtOnceAllGetItWhole) {
    constexpr int kClients = 6;
    std::vector<std::string> bodies(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] { bodies[i] = Get("/native/images/puzzleharbor/promo.png"); });
    for (auto& client : clients) client.join();
    ASSERT_GT(bodies[0].size(), 640u * 336u * 4u) << "stored, not compressed";
    for (const std::string& body : bodies) EXPECT_EQ(body, bodies[0]);
    EXPECT_EQ(Get("/native/images/puzzleharbor/promo.png"), bodies[0]) << "and later ones too";
}

}  // namespace
