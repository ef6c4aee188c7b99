#pragma once
// Pictures from bytes in memory (PNG or JPEG only, such as a downloaded ad image, within the
// bounds of engine/media/picture_header.h, checked before decoding), decoded into pixels with
// SDL2_image. Needs no window or display, so a headless run can check an image
// and hand it to SpriteTable::SetImage for the window to show. The decoder lives in the
// media module, which the first call loads (see window.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/core/sprite.h"

namespace engine {

/// The decoded picture, or nothing and a reason.
std::optional<RgbaImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error);

}  // namespace engine
