/*
 * Turns a sprite description into RGBA bytes by asking, at every pixel centre, how far that point
 * lies from the shape's edge. RasterizeShape fixes the image size and calls ShapeDistance for each
 * pixel, which uses a closed formula or passes corner points to PolygonDistance. The signed result
 * then drives both the soft edge and the blend from outline to fill.
 */
#include "engine/image_raster.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <numbers>

namespace engine {
namespace {

// Projects p onto the line and clamps to the ends, so past an end the distance is to that end
// point. a and b must differ, since the projection divides by the squared length.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Distance to a closed polygon, negative inside (even-odd rule).
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& poly) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        d = std::min(d, SegmentDistance(p, poly[j], poly[i]));
        // Counts edges crossed by a ray going right from p. Using > on both ends counts a crossing
        // through a shared vertex once and skips level edges, so the division never meets a zero
        // height.
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

// Corners are 36 degrees apart from the top, odd ones pulled in: i = 5 is the notch at (0, -0.45 *
// half.y).
std::vector<glm::vec2> StarPoints(glm::vec2 half) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 1.0f : 0.45f;
        const float a =
            std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        points.push_back({std::cos(a) * r * half.x, std::sin(a) * r * half.y});
    }
    return points;
}

}  // namespace

float ShapeDistance(SpriteShape shape, float cornerRadius, float width, float height, float x,
                    float y) {
    const glm::vec2 half{width * 0.5f, height * 0.5f};
    const glm::vec2 p{x - half.x, half.y - y};  // centred, y up
    switch (shape) {
        case SpriteShape::Circle: {
            // An ellipse when the sprite is not square; distance scaled from the unit circle.
            const float r = std::min(half.x, half.y);
            // Exact for a circle only: with half (100, 50), a point 10 pixels right of the edge
            // gives (1.1 - 1) * 50 = 5.
            return (glm::length(p / half) - 1.0f) * r;
        }
        case SpriteShape::RoundedRectangle: {
            const float r = std::clamp(cornerRadius, 0.0f, 0.5f) * std::min(width, height);
            // Measures from the corner circle's centre. For 100 x 50 and cornerRadius 0.2, r is
            // 10; the right edge's middle gives q = (10, -15), so 10 + 0 - 10 = 0.
            const glm::vec2 q = glm::abs(p) - half + glm::vec2(r);
            return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) -
                   r;
        }
        case SpriteShape::Diamond:
            return PolygonDistance(p, {{0, half.y}, {half.x, 0}, {0, -half.y}, {-half.x, 0}});
        case SpriteShape::Triangle:
            return PolygonDistance(p, {{0, half.y}, {half.x, -half.y}, {-half.x, -half.y}});
        case SpriteShape::Star:
            return PolygonDistance(p, StarPoints(half));
        case SpriteShape::Rectangle:
        default: {
            const glm::vec2 q = glm::abs(p) - half;
            return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f);
        }
    }
}

RgbaImage RasterizeShape(const SpriteData& sprite) {
    RgbaImage image;
    image.width = std::clamp(static_cast<int>(sprite.pixels.x), 1, 2048);
    image.height = std::clamp(static_cast<int>(sprite.pixels.y), 1, 2048);
    image.pixels.resize(static_cast<size_t>(image.width * image.height * 4));
    // A fraction of the shorter side: 0.05 on a 200 x 100 image is 5 pixels.
    const float outline = std::max(sprite.outlineWidth, 0.0f) *
                          static_cast<float>(std::min(image.width, image.height));
    const auto w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float d =
                ShapeDistance(sprite.shape, sprite.cornerRadius, w, h, static_cast<float>(x) + 0.5f,
                              static_cast<float>(y) + 0.5f);
            // Fades over one pixel across the edge: d = -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            // The outline lies inside the edge. At width 5, d = -2 is all outline and d = -5.5 all
            // fill; without an outline, 1 keeps its colour out of the edge pixels.
            const float inner = outline > 0 ? std::clamp(0.5f - (d + outline), 0.0f, 1.0f) : 1.0f;
            const Color& o = sprite.outline;
            const Color& f = sprite.fill;
            // Coverage scales alpha alone, so the colour is not premultiplied.
            const Color c{o.r + (f.r - o.r) * inner, o.g + (f.g - o.g) * inner,
                          o.b + (f.b - o.b) * inner, (o.a + (f.a - o.a) * inner) * coverage};
            uint8_t* px = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
            px[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            px[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            px[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            px[3] = static_cast<uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
        }
    }
    return image;
}

}  // namespace engine
