#pragma once
// What one frame shows, in drawing order: the camera's clear colour, world sprites, texts and
// particles through the main camera, then the canvases. The window's renderer draws it; a
// headless run builds it on request, so tests and bots can see which texts and pictures are
// on screen, and where, without a display.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/ui/ui.h"

namespace engine {

class Engine;
class SceneObject;

struct DrawItem {
    enum class Kind { Clear, Sprite, Text };
    Kind kind = Kind::Sprite;
    const SceneObject* object = nullptr;
    Color color{1, 1, 1, 1};
    /// Screen pixels, y up: bottom left, bottom right, top right, top left (turned and scaled).
    glm::vec2 corners[4]{};
    /// The item's own width and height in screen pixels, before rotation and scale.
    glm::vec2 size{0.0f};
    /// Set when a mask clips the item: only this screen rectangle of it shows.
    bool clipped = false;
    ScreenRect clip;
    // Sprite
    std::string sprite;  ///< sprite table id; empty draws a plain quad
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    glm::vec2 textureOffset{0.0f};
    float pixelScale = 1;  ///< screen pixels per reference pixel (a sliced border's size)
    // Text
    std::string text;
    float fontPixels = 0;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    Color outlineColor{0, 0, 0, 0};
    float outlinePixels = 0;
    bool tabularDigits = false;

    glm::vec2 Center() const { return (corners[0] + corners[2]) * 0.5f; }
    /// Turn of the item on screen, degrees counter-clockwise.
    float AngleDegrees() const;
    /// Drawn width and height over own width and height.
    glm::vec2 Scale() const;
    /// The screen rectangle holding the corners.
    ScreenRect Bounds() const;
    bool operator==(const DrawItem&) const = default;
};

using DrawList = std::vector<DrawItem>;

/// Builds the draw list of the current state of the engine's live scenes.
DrawList BuildDrawList(Engine& engine);

/// What the draw list and the layouts are made from, in a few numbers: the count of writes to
/// transforms, rectangles and the hierarchy, the hash of what the drawn components show
/// (Component::AddDrawnState), the screen and the button held down. While it stays equal the
/// screen is at rest: nothing needs laying out or walking again.
struct ScreenInputs {
    unsigned writes = 0;
    uint64_t drawn = 0;
    glm::ivec2 screen{0};
    const void* pressed = nullptr;
    bool operator==(const ScreenInputs&) const = default;
};
ScreenInputs ScreenInputsOf(Engine& engine);

/// Texts on screen, in drawing order (for tests and bots).
std::vector<std::string> VisibleTexts(const DrawList& list);

/// The first item drawn for the object at a scene path ("Canvas/Title", any loaded scene) of
/// the given kind, or nullptr: what tests read to see where and how something is drawn.
const DrawItem* FindDrawItem(const DrawList& list, std::string_view objectPath,
                             DrawItem::Kind kind = DrawItem::Kind::Sprite);

}  // namespace engine
