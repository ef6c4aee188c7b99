#pragma once
// Sprites: named pictures from the sprite table (assets/tables/sprites.json), each an art file
// under assets/ (SVG, drawn at load time at `pixels`; or PNG/JPEG), an image given at run time
// (a downloaded ad), or, with neither, a plain quad in its draw colour. Headless runs never
// read the files: the draw list names sprites, and only the window turns them into pixels.
//
//   { "type": "SpriteTable", "sprites": [
//       { "id": "coinIcon", "file": "art/coinIcon.svg", "pixels": [128, 128] },
//       { "id": "shieldIcon", "file": "art/shieldIcon.svg", "label": "S", "labelColor": "#FFFFFF" }
//       ] }
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/prefab.h"
#include "engine/core/component.h"

namespace engine {

/// Pixels in memory: rows top to bottom, 4 bytes per pixel (r, g, b, a).
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t Alpha(int x, int y) const {
        return pixels[static_cast<size_t>((y * width + x) * 4 + 3)];
    }
};

struct SpriteData {
    std::string id;
    std::string file;        ///< an art file under assets/ (.svg, .png, .jpg)
    glm::vec2 pixels{0, 0};  ///< the size an SVG is drawn at; 0 by 0: the file's own size
    std::string label;       ///< a glyph the window writes over the picture
    Color labelColor{0, 0, 0, 1};
    bool tiled = false;  ///< wraps when its texture offset moves (a scrolling sky)
    /// Border in pixels of the drawn art (left, right, top, bottom) that keeps its size while
    /// the middle stretches: a panel's rounded corners at any panel size. 0: stretch it all.
    glm::vec4 slice{0.0f};
    /// Set at run time by SpriteTable::SetImage; replaces the file.
    std::shared_ptr<const RgbaImage> image;
    unsigned imageVersion = 0;  ///< bumped with every new image, so the window reloads it
};

class SpriteTable : public Asset {
public:
    std::vector<SpriteData> sprites;
    const SpriteData* Find(const std::string& id) const;
    /// Shows `image` for the sprite `id` from now on (adding the sprite when it is new).
    void SetImage(const std::string& id, RgbaImage image);
    /// Names for ContentLibrary::SetResourceNames("sprite", ...).
    std::vector<std::string> Ids() const;
};

/// Draws a sprite in the world, `size` world units wide and high, centred on the object.
class SpriteRenderer : public Component {
public:
    SpriteRef sprite;
    Color color{1, 1, 1, 1};
    glm::vec2 size{1.0f, 1.0f};
    int sortingOrder = 0;
    glm::vec2 textureOffset{0.0f};  ///< shifts the picture inside its quad (0..1 wraps)

    void AddDrawnState(DrawnState& state) const override;
};

}  // namespace engine
