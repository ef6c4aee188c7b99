#pragma once
// Sprites: named pictures from the sprite table (assets/tables/sprites.json), either a
// procedural shape (fill, outline, an optional label) or an image file, and the component
// that draws one in the world.
//
//   { "type": "SpriteTable", "sprites": [
//       { "id": "coin", "shape": "circle", "fill": "#FFD23F", "outline": "#B8860B",
//         "outlineWidth": 0.08, "label": "$", "labelColor": "#7A5200" },
//       { "id": "sky", "file": "images/sky.png" } ] }
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/prefab.h"

namespace engine {

enum class SpriteShape { Rectangle, RoundedRectangle, Circle, Diamond, Star, Triangle };

struct SpriteData {
    std::string id;
    SpriteShape shape = SpriteShape::Rectangle;
    Color fill{1, 1, 1, 1};
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;      ///< fraction of the shorter side
    float cornerRadius = 0.25f;  ///< rounded rectangle, fraction of the shorter side
    std::string label;
    Color labelColor{0, 0, 0, 1};
    std::string file;            ///< an image under assets/; overrides the shape when set
    glm::vec2 pixels{128, 128};  ///< resolution a shape is drawn at
    bool tiled = false;          ///< wraps when its texture offset moves (a scrolling sky)
};

class SpriteTable : public Asset {
public:
    std::vector<SpriteData> sprites;
    const SpriteData* Find(const std::string& id) const;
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
};

}  // namespace engine
