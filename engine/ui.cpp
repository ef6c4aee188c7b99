/*
 * Computes where canvas items lie. ReferenceRect climbs to the canvas and places each rect inside
 * its parent's on the way back down, in reference pixels; RectOnScreen then multiplies by the
 * scale factor. Nothing is cached, so a new screen size takes effect on the next call.
 */
#include "engine/ui.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {
namespace {

glm::vec2 ScreenPixels() {
    return glm::vec2(Engine::Current().ScreenSize());
}

// The rectangle in reference pixels of the canvas, relative to the canvas's origin.
ScreenRect ReferenceRect(const SceneObject& object, const Canvas* canvas) {
    if (const auto* own = object.GetComponent<Canvas>(); own == canvas || !object.Parent())
        return {{0.0f, 0.0f}, canvas ? canvas->ReferenceSize() : ScreenPixels()};
    const ScreenRect parent = ReferenceRect(*object.Parent(), canvas);
    if (!object.HasRect()) return parent;
    const RectLayout& r = object.Rect();
    const glm::vec2 scale(object.GetTransform().LocalScale());
    // A stretched rect ignores its own size, scale, anchor and pivot; the offset only shifts it.
    if (r.stretch) return {parent.min + r.offset, parent.size};
    // In a 1080 x 1920 parent at the origin, a 200 x 100 rect with anchor and pivot 0.5 and offset
    // (0, 24) gets its min at (440, 934).
    const glm::vec2 size = r.size * scale;
    const glm::vec2 anchor = parent.min + parent.size * r.anchor;
    return {anchor + r.offset - r.pivot * size, size};
}

}  // namespace

float Canvas::ScaleFactor() const {
    const glm::vec2 screen = ScreenPixels();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // The smaller ratio keeps the whole reference area visible: 1080 x 2400 pixels give 1, not
    // 1.25.
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

glm::vec2 Canvas::ReferenceSize() const {
    return ScreenPixels() / ScaleFactor();
}

void Image::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

Canvas* CanvasOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (auto* c = o->GetComponent<Canvas>()) return c;
    }
    return nullptr;
}

ScreenRect RectOnScreen(const SceneObject& object) {
    const Canvas* canvas = CanvasOf(object);
    if (!canvas) return {{0.0f, 0.0f}, ScreenPixels()};
    const ScreenRect r = ReferenceRect(object, canvas);
    const float s = canvas->ScaleFactor();
    return {r.min * s, r.size * s};
}

}  // namespace engine
