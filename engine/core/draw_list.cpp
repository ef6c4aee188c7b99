/*
 * Flattens the live scenes into one list of items in paint order, with all positions already in
 * screen pixels. World objects are first gathered with their sort keys, sorted and appended after
 * the clear item; canvases are then walked straight into the list, so there the hierarchy itself
 * is the order. Both walks skip a dead or inactive object together with its subtree. Items keep
 * plain pointers to their scene objects, so those pointers are good only while the objects exist.
 * ScreenInputsOf gathers a small key that callers can compare to tell whether the list needs
 * building again.
 */
#include "engine/core/draw_list.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/particles.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/internal/transform_writes.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void SetCorners(DrawItem& item, const UiPlacement& p) {
    const auto corners = p.Corners();
    std::copy(corners.begin(), corners.end(), item.corners);
    item.size = p.SizeOnScreen();
}

// Holds the sort keys beside the item; they are dropped once the world is sorted.
struct WorldItem {
    DrawItem item;
    int order;
    float depth;
};

// A quad of `size` world units around the object's origin, in its frame, through the camera.
bool ProjectQuad(const Camera& cam, const Transform& t, glm::vec2 size, DrawItem& item,
                 float& depth) {
    // Same corner order as DrawItem::corners. The size below relies on it: corner 0 to 1 is the
    // width, corner 0 to 3 the height.
    static constexpr glm::vec2 kCorners[4] = {
        {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    depth = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 world = t.TransformPoint(glm::vec3(kCorners[i] * size, 0.0f));
        const glm::vec3 screen = cam.WorldToScreenPoint(world);
        // Points behind a perspective camera would project mirrored, so one corner at or before
        // the near plane drops the whole quad; it is not cut. An orthographic view has no such
        // divide and skips the test.
        if (!cam.orthographic && screen.z <= cam.nearClipPlane) return false;
        item.corners[i] = glm::vec2(screen);
        // The four quarters add up to the mean depth, so a tilted quad sorts by its centre.
        depth += screen.z * 0.25f;
    }
    // Own size on screen: the projected edges with the object's scale taken out.
    const glm::vec3 scale = glm::abs(t.LocalScale());
    // An edge of 200 pixels at scale 2 gives a size of 100, from which DrawItem::Scale() gets the
    // 2 back. Only the local scale is removed; a parent's stays in the size. The lower bound
    // avoids dividing by a zero scale.
    item.size = {glm::length(item.corners[1] - item.corners[0]) / std::max(scale.x, 1e-6f),
                 glm::length(item.corners[3] - item.corners[0]) / std::max(scale.y, 1e-6f)};
    return true;
}

// Particle positions are used as world positions, without the object's transform. Only two
// opposite corners are projected and the others are filled in from them, so a particle is an
// upright rectangle on screen however the camera is turned.
void AddParticles(const Camera& cam, const SceneObject& o, const ParticleSystem& ps,
                  std::vector<WorldItem>& out) {
    for (const auto& p : ps.Particles()) {
        WorldItem w{{}, ps.sortingOrder, 0};
        w.item.object = &o;
        // An empty sprite id would draw a plain quad, hence the named default.
        w.item.sprite = ps.sprite.name.empty() ? "particle" : ps.sprite.name;
        w.item.color = ps.ColorOf(p);
        const float half = ps.SizeOf(p) * 0.5f;
        const glm::vec3 c0 = cam.WorldToScreenPoint(p.position - glm::vec3(half, half, 0));
        const glm::vec3 c1 = cam.WorldToScreenPoint(p.position + glm::vec3(half, half, 0));
        if (!cam.orthographic && c0.z <= cam.nearClipPlane) continue;
        const glm::vec2 lo(c0), hi(c1);
        w.item.corners[0] = lo;
        w.item.corners[1] = {hi.x, lo.y};
        w.item.corners[2] = hi;
        w.item.corners[3] = {lo.x, hi.y};
        w.item.size = hi - lo;
        w.depth = c0.z;
        out.push_back(std::move(w));
    }
}

void AddWorldText(const Camera& cam, const SceneObject& o, const WorldText& text,
                  std::vector<WorldItem>& out) {
    // Rejecting an empty box also protects the division by its height below.
    if (text.text.empty() || text.size.x <= 0 || text.size.y <= 0) return;
    WorldItem w{{}, text.sortingOrder, 0};
    if (!ProjectQuad(cam, o.GetTransform(), text.size, w.item, w.depth)) return;
    // Glyphs are sized in world units: screen pixels per unit of the unscaled box.
    const float pixelsPerUnit = w.item.size.y / text.size.y;
    w.item.kind = DrawItem::Kind::Text;
    w.item.object = &o;
    w.item.text = text.text;
    w.item.color = text.color;
    // A box 2 units high that measures 200 pixels has 100 pixels per unit, so a fontSize of 0.5
    // becomes 50 pixels. The object's own scale is not included: it shows only in the corners.
    w.item.fontPixels = text.fontSize * pixelsPerUnit;
    w.item.alignment = text.alignment;
    w.item.wrap = text.wrap;
    w.item.bold = text.bold;
    w.item.outlineColor = text.outlineColor;
    w.item.outlinePixels = std::max(text.outlineWidth, 0.0f) * pixelsPerUnit;
    w.item.tabularDigits = text.tabularDigits;
    out.push_back(std::move(w));
}

// Stops at an object with a Canvas, even a disabled one, and leaves out everything below it:
// canvases are drawn by CanvasWalk, and their contents must not appear twice.
void CollectWorld(const Camera& cam, const SceneObject& o, std::vector<WorldItem>& out) {
    if (!o.ActiveSelf() || !o.IsAlive() || o.GetComponent<Canvas>()) return;
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) {
            WorldItem w{{}, sr->sortingOrder, 0};
            w.item.object = &o;
            w.item.sprite = sr->sprite.name;
            w.item.color = sr->color;
            w.item.textureOffset = sr->textureOffset;
            if (ProjectQuad(cam, o.GetTransform(), sr->size, w.item, w.depth))
                out.push_back(std::move(w));
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
            AddParticles(cam, o, *ps, out);
        } else if (auto* text = dynamic_cast<const WorldText*>(c.get())) {
            AddWorldText(cam, o, *text, out);
        }
    }
    // Parents come before children here, and the stable sort keeps that order for items whose keys
    // are equal.
    for (const auto& child : o.Children()) CollectWorld(cam, *child, out);
}

// The tint for images on the button's own object; children and texts are not tinted. The disabled
// test comes first, so a button that stops being interactable while held shows its disabled
// colour. White leaves the image colour as it is.
Color ButtonTint(const SceneObject& o, const Button* pressed) {
    const auto* button = o.GetComponent<Button>();
    if (!button || !button->IsActiveAndEnabled()) return {1, 1, 1, 1};
    if (!button->interactable) return button->disabledColor;
    if (button == pressed) return button->pressedColor;
    return {1, 1, 1, 1};
}

// Appends to the list in visiting order: a parent is painted before its children, and a later
// sibling over an earlier one.
struct CanvasWalk {
    const Button* pressed;
    DrawList& out;

    void Add(DrawItem item, const std::optional<ScreenRect>& clip) {
        if (clip) {
            // The test uses the upright bounds of the corners, so a turned item may be kept
            // although only its empty bounding area meets the mask.
            if (!item.Bounds().Overlaps(*clip)) return;  // wholly masked away
            item.clipped = true;
            item.clip = *clip;
        }
        out.push_back(std::move(item));
    }

    // The clip is passed by value, so narrowing it for one subtree leaves the siblings' clip
    // untouched.
    void Walk(const SceneObject& o, const UiPlacement& place, std::optional<ScreenRect> clip) {
        if (!o.ActiveSelf() || !o.IsAlive()) return;
        const Color tint = ButtonTint(o, pressed);
        bool masks = false;
        for (const auto& c : o.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<const Image*>(c.get())) {
                DrawItem item;
                item.object = &o;
                item.sprite = image->sprite.name;
                item.color = Multiply(image->color, tint);
                item.fill = image->fillMethod;
                item.fillAmount = std::clamp(image->fillAmount, 0.0f, 1.0f);
                item.fillOrigin = image->fillOrigin;
                item.fillClockwise = image->fillClockwise;
                item.preserveAspect = image->preserveAspect;
                item.pixelScale = place.canvasScale;
                SetCorners(item, place);
                Add(std::move(item), clip);
            } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
                if (text->text.empty()) continue;
                DrawItem item;
                item.kind = DrawItem::Kind::Text;
                item.object = &o;
                item.text = text->text;
                item.color = text->color;
                // Canvas sizes are in reference pixels: a fontSize of 24 at a canvasScale of 1.5
                // becomes 36 screen pixels.
                item.fontPixels = text->fontSize * place.canvasScale;
                item.alignment = text->alignment;
                item.wrap = text->wrap;
                item.bold = text->bold;
                item.outlineColor = text->outlineColor;
                item.outlinePixels = std::max(text->outlineWidth, 0.0f) * place.canvasScale;
                item.tabularDigits = text->tabularDigits;
                SetCorners(item, place);
                Add(std::move(item), clip);
            } else if (dynamic_cast<const RectMask*>(c.get())) {
                masks = true;
            }
        }
        // Applied after the component loop, so a mask clips the children but not the graphics on
        // its own object, wherever it stands among the components. Nested masks only narrow: x
        // from 0 to 100 within 50 to 150 leaves 50 to 100.
        if (masks) clip = clip ? clip->Intersect(place.Bounds()) : place.Bounds();
        for (const auto& child : o.Children()) Walk(*child, PlaceChild(place, *child), clip);
    }
};

}  // namespace

// Measured along the bottom edge: corners (0, 0) and (0, 10) give 90 degrees. An item mirrored
// left to right reads as turned by 180.
float DrawItem::AngleDegrees() const {
    const glm::vec2 edge = corners[1] - corners[0];
    return glm::degrees(std::atan2(edge.y, edge.x));
}

// Built from lengths, so mirroring does not show as a negative scale. An item with no size of its
// own reports 0.
glm::vec2 DrawItem::Scale() const {
    const glm::vec2 drawn{glm::length(corners[1] - corners[0]),
                          glm::length(corners[3] - corners[0])};
    return {size.x > 0 ? drawn.x / size.x : 0.0f, size.y > 0 ? drawn.y / size.y : 0.0f};
}

// For a turned item this is larger than the item: a 10 by 10 square at 45 degrees has bounds of
// about 14.1 by 14.1.
ScreenRect DrawItem::Bounds() const {
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return {lo, hi - lo};
}

// A clear item is always first. Without a main camera it is black and the world is left out, but
// the canvases are still drawn.
DrawList BuildDrawList(Engine& engine) {
    DrawList list;
    DrawItem clear;
    clear.kind = DrawItem::Kind::Clear;
    clear.color = {0, 0, 0, 1};
    if (const Camera* cam = Camera::Main()) {
        clear.color = cam->backgroundColor;
        list.push_back(clear);
        std::vector<WorldItem> world;
        for (const auto& scene : engine.Scenes().LoadedScenes()) {
            for (const auto& root : scene->Roots()) CollectWorld(*cam, *root, world);
        }
        // Lower sorting orders first, then back to front.
        std::stable_sort(world.begin(), world.end(), [](const WorldItem& a, const WorldItem& b) {
            // Order outranks depth: an item of order 1 at depth 50 is painted over one of order 0
            // at depth 10.
            return a.order != b.order ? a.order < b.order : a.depth > b.depth;
        });
        for (auto& w : world) list.push_back(std::move(w.item));
    } else {
        list.push_back(clear);
    }
    const UiSystem* ui = engine.GetSystem<UiSystem>();
    // Without a UiSystem the pressed button is null, which matches no button in ButtonTint.
    CanvasWalk walk{ui ? ui->PressedButton() : nullptr, list};
    for (Canvas* canvas : CanvasesInOrder(engine))
        walk.Walk(canvas->GetObject(), PlaceCanvas(*canvas), std::nullopt);
    return list;
}

// The held button is part of the key because pressing it changes a tint without writing to any
// component.
ScreenInputs ScreenInputsOf(Engine& engine) {
    const UiSystem* ui = engine.GetSystem<UiSystem>();
    return {SceneWrites(), engine.DrawnStamp(), engine.ScreenSize(),
            ui ? ui->PressedButton() : nullptr};
}

// Wholly masked texts never entered the list; partly clipped ones are returned in full.
std::vector<std::string> VisibleTexts(const DrawList& list) {
    std::vector<std::string> texts;
    for (const auto& item : list) {
        if (item.kind == DrawItem::Kind::Text) texts.push_back(item.text);
    }
    return texts;
}

// The result points into the list, so it is valid only until the list changes or goes away.
const DrawItem* FindDrawItem(const DrawList& list, std::string_view objectPath,
                             DrawItem::Kind kind) {
    for (const auto& item : list) {
        // The clear item has no object, hence the null test before Path().
        if (item.kind == kind && item.object && item.object->Path() == objectPath) return &item;
    }
    return nullptr;
}

}  // namespace engine
