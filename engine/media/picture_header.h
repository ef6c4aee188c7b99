#pragma once
// What a downloaded picture says about itself before anything decodes it: its format (PNG or
// JPEG, the two an ad network serves) and its size. A picture is decoded only when both are
// within bounds, so a few hostile bytes cannot claim gigabytes of pixels, and only by the
// decoder of the format checked here.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

inline constexpr int kMaxPictureSide = 4096;
inline constexpr int64_t kMaxPicturePixels = int64_t{8} << 20;  ///< 32 MB as RGBA

struct PictureHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    int width = 0;
    int height = 0;
};

/// The header, or nothing and a reason: not a PNG or JPEG, no size found, or a side above
/// kMaxPictureSide or more than kMaxPicturePixels.
std::optional<PictureHeader> ReadPictureHeader(std::span<const uint8_t> bytes, std::string* error);

}  // namespace engine
