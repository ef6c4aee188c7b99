#pragma once
// User interface: a screen-space canvas with anchored rectangles in reference pixels, text
// labels, images and the geometry both the renderer and hit testing use.
//
// A Canvas covers the whole screen. Its reference resolution (1080 x 1920) is scaled to the
// screen; every descendant with a "rect" is placed in its parent's rectangle by anchor, pivot,
// size and offset (or stretched over it). Descendants without a rect fill their parent.
// Canvases draw over the world, in order of sortingOrder, then scene load order, then scene
// order; within a canvas, later objects draw on top. Hit testing runs that order backwards.
#include <glm/glm.hpp>
#include <string>

#include "engine/component.h"
#include "engine/prefab.h"

namespace engine {

/// A rectangle in screen pixels (origin bottom left, y up).
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    int sortingOrder = 0;

    /// Screen pixels per reference pixel.
    float ScaleFactor() const;
    /// The canvas in reference pixels.
    glm::vec2 ReferenceSize() const;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    std::string text;
    float fontSize = 40;  ///< reference pixels
    Color color{0.1f, 0.1f, 0.1f, 1.0f};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;  ///< break lines at the rectangle's width
    bool bold = false;
    bool raycastTarget = false;

    void SetText(std::string value) { text = std::move(value); }
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    SpriteRef sprite;
    Color color{1, 1, 1, 1};
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  ///< 0..1 of the image shown
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3
    /// left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool raycastTarget = true;

    void SetFillAmount(float amount);
};

/// The canvas an object belongs to (the nearest Canvas on it or an ancestor), or nullptr.
Canvas* CanvasOf(const SceneObject& object);
/// The object's rectangle on screen; an object outside any canvas gets the whole screen.
ScreenRect RectOnScreen(const SceneObject& object);

}  // namespace engine
