/*
 * Turns anchors, pivots, offsets and transforms into rectangles and the matrices that carry them
 * to screen pixels. PlaceOnScreen climbs to the nearest canvas, whose placement is a plain scale,
 * and PlaceChild adds one level at a time on the way back down. A placement keeps its rectangle
 * unturned and holds rotation and scale in toScreen alone, so Contains takes a screen point back
 * through the inverse while Corners and Bounds go forward. Placements are worked out anew on each
 * call from the current fields.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/drawn_state.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

glm::vec2 ScreenPixels() {
    return glm::vec2(Engine::Current().ScreenSize());
}

// Columns are glm's: m[column][row]; points are (x, y, 1).
glm::mat3 Translation(glm::vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

// Turn about z and scale, about the point p.
glm::mat3 TurnAndScaleAbout(glm::vec2 p, float angle, glm::vec2 scale) {
    const float c = std::cos(angle), s = std::sin(angle);
    glm::mat3 rs(1.0f);
    rs[0] = {c * scale.x, s * scale.x, 0.0f};
    rs[1] = {-s * scale.y, c * scale.y, 0.0f};
    // Read right to left: p moves to the origin, the scale and then the turn act there, and p
    // moves back, so p itself stays put.
    return Translation(p) * rs * Translation(-p);
}

// The turn about z of a rotation (canvas items live in the x-y plane).
float AngleAboutZ(const glm::quat& q) {
    // The angle is read off where the x axis lands, in radians from -pi to pi.
    const glm::vec3 x = q * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::atan2(x.y, x.x);
}

}  // namespace

glm::vec2 UiPlacement::ToScreen(glm::vec2 p) const {
    return glm::vec2(toScreen * glm::vec3(p, 1.0f));
}

std::array<glm::vec2, 4> UiPlacement::Corners() const {
    const glm::vec2 lo = rect.min, hi = rect.Max();
    return {ToScreen(lo), ToScreen({hi.x, lo.y}), ToScreen(hi), ToScreen({lo.x, hi.y})};
}

bool UiPlacement::Contains(glm::vec2 screenPoint) const {
    // A rectangle scaled to nothing (a popup before it appears) takes no taps.
    const float det = glm::determinant(glm::mat2(toScreen));
    // Such a map has no inverse, so this must come before the division by the determinant inside
    // glm::inverse.
    if (std::abs(det) < 1e-9f) return false;
    const glm::vec2 local = glm::vec2(glm::inverse(toScreen) * glm::vec3(screenPoint, 1.0f));
    return rect.Contains(local);
}

ScreenRect UiPlacement::Bounds() const {
    const auto corners = Corners();
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return {lo, hi - lo};
}

float Canvas::ScaleFactor() const {
    const glm::vec2 screen = ScreenPixels();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // The smaller ratio wins, so the whole reference area fits. A 1080 x 1920 reference on a 1440
    // x 1920 screen gives min(1.33, 1) = 1, and ReferenceSize is then 1440 x 1920: wider than the
    // reference, never narrower.
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

glm::vec2 Canvas::ReferenceSize() const {
    return ScreenPixels() / ScaleFactor();
}

void Image::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Canvas::AddDrawnState(DrawnState& state) const {
    state.Add(referenceResolution).Add(sortingOrder);
}

void Text::AddDrawnState(DrawnState& state) const {
    state.Add(text).Add(fontSize).Add(color).Add(alignment).Add(wrap).Add(bold);
    state.Add(raycastTarget).Add(outlineColor).Add(outlineWidth).Add(tabularDigits);
}

void WorldText::AddDrawnState(DrawnState& state) const {
    // The base call adds the label's own values; an override without it would leave them out of
    // the state.
    Text::AddDrawnState(state);
    state.Add(size).Add(sortingOrder);
}

void Image::AddDrawnState(DrawnState& state) const {
    state.Add(sprite.name).Add(color).Add(fillMethod).Add(fillAmount).Add(fillOrigin);
    state.Add(fillClockwise).Add(preserveAspect).Add(raycastTarget);
}

void WorldText::Register(Registry& r) {
    RegisterComponent<WorldText>(r, "WorldText")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("bold", &Text::bold)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("tabularDigits", &Text::tabularDigits)
        .Field("size", &WorldText::size)
        .Field("sortingOrder", &WorldText::sortingOrder);
}

void RectMask::Register(Registry& r) {
    RegisterComponent<RectMask>(r, "RectMask");
}

Canvas* CanvasOf(const SceneObject& object) {
    // The walk starts at the object itself, so a canvas's own object belongs to that canvas.
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (auto* c = o->GetComponent<Canvas>()) return c;
    }
    return nullptr;
}

UiPlacement PlaceCanvas(const Canvas& canvas) {
    UiPlacement p;
    p.canvasScale = canvas.ScaleFactor();
    p.rect = {{0.0f, 0.0f}, canvas.ReferenceSize()};
    p.toScreen = glm::mat3(1.0f);
    p.toScreen[0][0] = p.toScreen[1][1] = p.canvasScale;
    return p;
}

UiPlacement PlaceChild(const UiPlacement& parent, const SceneObject& child) {
    // A nested canvas starts again from the whole screen and takes nothing from its parent's
    // placement.
    if (const auto* canvas = child.GetComponent<Canvas>()) return PlaceCanvas(*canvas);
    // Starting from a copy hands down the map and canvasScale, and lets a child without a rect
    // fill its parent's rectangle.
    UiPlacement p = parent;
    glm::vec2 pivot{0.5f, 0.5f};
    if (child.HasRect()) {
        const RectLayout& r = child.Rect();
        pivot = r.pivot;
        if (r.stretch) {
            // The size is the parent's; r.size plays no part, and the offset shifts the rectangle
            // without shrinking it.
            p.rect = {parent.rect.min + r.offset, parent.rect.size};
        } else {
            const glm::vec2 anchor = parent.rect.min + parent.rect.size * r.anchor;
            // The pivot point lands on anchor + offset. In a 1080 x 1920 parent at the origin,
            // anchor and pivot (0.5, 1), size (400, 100) and offset (0, -20) give the anchor point
            // (540, 1920) and min (340, 1800).
            p.rect = {anchor + r.offset - r.pivot * r.size, r.size};
        }
    }
    const Transform& t = child.GetTransform();
    const glm::vec3 scale = t.LocalScale();
    const float angle = AngleAboutZ(t.LocalRotation());
    if (angle != 0.0f || scale.x != 1.0f || scale.y != 1.0f) {
        // The child's turn applies first, in the parent's frame, and the parent's map after it;
        // the other order would turn the child about the wrong point.
        p.toScreen = parent.toScreen *
                     TurnAndScaleAbout(p.rect.min + pivot * p.rect.size, angle, {scale.x, scale.y});
    }
    return p;
}

UiPlacement PlaceOnScreen(const SceneObject& object) {
    if (const auto* canvas = object.GetComponent<Canvas>()) return PlaceCanvas(*canvas);
    // Such an object keeps the identity map and a canvasScale of 1, so its units are screen
    // pixels.
    if (!object.Parent() || !CanvasOf(object)) {
        UiPlacement screen;
        screen.rect = {{0.0f, 0.0f}, ScreenPixels()};
        return screen;
    }
    return PlaceChild(PlaceOnScreen(*object.Parent()), object);
}

ScreenRect RectOnScreen(const SceneObject& object) {
    return PlaceOnScreen(object).Bounds();
}

}  // namespace engine
