#pragma once
// User interface: a screen-space canvas with anchored rectangles in reference pixels, text
// labels, images and the geometry both the renderer and hit testing use.
//
// A Canvas covers the whole screen. Its reference resolution (1080 x 1920) is scaled to the
// screen; every descendant with a "rect" is placed in its parent's rectangle by anchor, pivot,
// size and offset (or stretched over it). Descendants without a rect fill their parent.
// Canvases draw over the world, in order of sortingOrder, then scene load order, then scene
// order; within a canvas, later objects draw on top. Hit testing runs that order backwards.
#include <array>
#include <glm/glm.hpp>
#include <string>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace engine {

/// A rectangle in screen pixels (origin bottom left, y up).
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 Max() const { return min + size; }
    bool operator==(const ScreenRect&) const = default;
    glm::vec2 Center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    /// The overlap of two rectangles (empty, with zero size, when they do not meet).
    ScreenRect Intersect(const ScreenRect& o) const {
        const glm::vec2 lo = glm::max(min, o.min), hi = glm::min(Max(), o.Max());
        return {lo, glm::max(hi - lo, glm::vec2(0.0f))};
    }
    bool Overlaps(const ScreenRect& o) const {
        return min.x < o.Max().x && o.min.x < Max().x && min.y < o.Max().y && o.min.y < Max().y;
    }
};

/// Where a canvas item is: its rectangle in its own frame (reference pixels, before its
/// rotation and scale) and the map from that frame to screen pixels. Children are placed in
/// `rect` and inherit `toScreen`.
struct UiPlacement {
    ScreenRect rect;
    glm::mat3 toScreen{1.0f};  ///< 2D affine: own frame to screen pixels
    float canvasScale = 1;     ///< screen pixels per reference pixel

    glm::vec2 ToScreen(glm::vec2 p) const;
    /// Screen corners: bottom left, bottom right, top right, top left.
    std::array<glm::vec2, 4> Corners() const;
    /// Whether a screen point falls on the turned and scaled rectangle.
    bool Contains(glm::vec2 screenPoint) const;
    /// The screen rectangle that holds the corners.
    ScreenRect Bounds() const;
    /// The rectangle's width and height in screen pixels, before rotation and scale.
    glm::vec2 SizeOnScreen() const { return rect.size * canvasScale; }
};

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    int sortingOrder = 0;

    void AddDrawnState(DrawnState& state) const override;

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
    Color outlineColor{0.11f, 0.21f, 0.34f, 1.0f};
    float outlineWidth = 0;      ///< reference pixels around each glyph; 0 draws none
    bool tabularDigits = false;  ///< every digit as wide as the widest, so counters hold still

    void SetText(std::string value) { text = std::move(value); }
    void AddDrawnState(DrawnState& state) const override;
};

/// Shows or hides a referenced object; one the scene does not wire is skipped.
inline void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}
/// Sets a referenced label's text; one the scene does not wire is skipped.
inline void SetText(const Ref<Text>& label, std::string text) {
    if (Text* t = label.Get()) t->SetText(std::move(text));
}

/// A text in the world, drawn through the main camera in a box of `size` world units centred on
/// its object: it moves, turns and scales with the object (labels on a wheel's slices). Its
/// `fontSize` and `outlineWidth` are world units too.
class WorldText : public Text {
public:
    glm::vec2 size{2.0f, 1.0f};
    int sortingOrder = 0;  ///< among the world's sprites

    WorldText() { fontSize = 0.5f; }
    static void Register(Registry& r);
    void AddDrawnState(DrawnState& state) const override;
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
    void AddDrawnState(DrawnState& state) const override;
};

/// Clips what its object's children draw, and where they take taps, to its rectangle (the
/// screen rectangle holding it, when turned). Masks inside masks clip to their overlap.
class RectMask : public Component {
public:
    static void Register(Registry& r);
};

/// The canvas an object belongs to (the nearest Canvas on it or an ancestor), or nullptr.
Canvas* CanvasOf(const SceneObject& object);
/// The object's placement; an object outside any canvas covers the whole screen.
UiPlacement PlaceOnScreen(const SceneObject& object);
/// A child's placement inside its parent's (what PlaceOnScreen does one level at a time).
UiPlacement PlaceChild(const UiPlacement& parent, const SceneObject& child);
/// The placement of a canvas's own object: the whole screen.
UiPlacement PlaceCanvas(const Canvas& canvas);
/// The screen rectangle that holds the object (its bounds when turned or scaled).
ScreenRect RectOnScreen(const SceneObject& object);

}  // namespace engine
