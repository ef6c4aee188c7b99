#pragma once
// Draws a procedural sprite (shape, fill, outline) into RGBA pixels, anti-aliased, so the
// window can make a texture of it. Pure CPU: no device needed.
#include <cstdint>
#include <vector>

#include "engine/sprite.h"

namespace engine {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  ///< rows top to bottom, 4 bytes per pixel: r, g, b, a
    uint8_t Alpha(int x, int y) const {
        return pixels[static_cast<size_t>((y * width + x) * 4 + 3)];
    }
};

/// The sprite's shape at its `pixels` resolution (labels are drawn by the renderer).
RgbaImage RasterizeShape(const SpriteData& sprite);

/// Signed distance in pixels from a point to the sprite's outline (negative inside).
float ShapeDistance(SpriteShape shape, float cornerRadius, float width, float height, float x,
                    float y);

}  // namespace engine
