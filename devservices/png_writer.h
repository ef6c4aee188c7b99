#pragma once
// PNG files from RGBA pixels, for pictures the stand-ins make themselves. The image data is
// kept in stored (uncompressed) deflate blocks, valid for every decoder and quick to write on
// loopback; zlib gives the checksums.
#include <cstdint>
#include <string>
#include <vector>

namespace devservices {

/// `rgba` holds width * height * 4 bytes, rows top to bottom.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace devservices
