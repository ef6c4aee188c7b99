#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace engine {

glm::vec2 ScrollRect::Clamp(glm::vec2 delta) const {
    SceneObject* c = content.Get();
    if (!c || !c->HasRect()) return {0, 0};
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    const UiPlacement view = PlaceOnScreen(GetObject());
    const ScreenRect box = PlaceChild(view, *c).rect;  // in the viewport's frame
    const ScreenRect port = view.rect;
    glm::vec2 out = delta;
    // Along x the content's left edge stays between the viewport's left and (when wider) the
    // point where its right edge meets the viewport's right; along y likewise from the top.
    const float left = box.min.x + delta.x;
    const float minLeft = port.Max().x - std::max(box.size.x, port.size.x);
    out.x = std::clamp(left, minLeft, port.min.x) - box.min.x;
    const float top = box.Max().y + delta.y;
    const float maxTop = port.min.y + std::max(box.size.y, port.size.y);
    out.y = std::clamp(top, port.Max().y, maxTop) - box.Max().y;
    if (!horizontal) out.x = 0;
    if (!vertical) out.y = 0;
    return out;
}

void ScrollRect::ScrollBy(glm::vec2 delta) {
    SceneObject* c = content.Get();
    if (!c || !c->HasRect()) return;
    c->Rect().offset += Clamp(delta);
}

glm::vec2 ScrollRect::ScrollOffset() const {
    SceneObject* c = content.Get();
    if (!c || !c->HasRect()) return {0, 0};
    const UiPlacement view = PlaceOnScreen(GetObject());
    const ScreenRect box = PlaceChild(view, *c).rect;
    return {view.rect.min.x - box.min.x, box.Max().y - view.rect.Max().y};
}

void ScrollRect::BeginDrag() {
    dragging_ = true;
    velocity_ = {0, 0};
}

void ScrollRect::DragBy(glm::vec2 screenDelta, float seconds) {
    // Screen pixels into the viewport's frame (it may be scaled or turned).
    const glm::mat2 toScreen(PlaceOnScreen(GetObject()).toScreen);
    if (std::abs(glm::determinant(toScreen)) < 1e-9f) return;
    const glm::vec2 delta = glm::inverse(toScreen) * screenDelta;
    const glm::vec2 moved = Clamp(delta);
    ScrollBy(delta);
    if (seconds > 0) velocity_ = glm::mix(velocity_, moved / seconds, 0.6f);
    lastMove_ = GetTime().unscaledTime;
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    // A finger that stopped before it let go throws nothing.
    constexpr double kStillSeconds = 0.1;
    if (!inertia || GetTime().unscaledTime - lastMove_ > kStillSeconds) velocity_ = {0, 0};
}

void ScrollRect::Update() {
    if (dragging_ || velocity_ == glm::vec2(0.0f)) return;
    // Real time: lists scroll on while the game is paused.
    const float dt = GetTime().unscaledDeltaTime;
    const glm::vec2 wanted = velocity_ * dt;
    const glm::vec2 moved = Clamp(wanted);
    ScrollBy(wanted);
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    constexpr float kEdge = 1e-3f;  // reference pixels the clamp may round by
    if (std::abs(moved.x - wanted.x) > kEdge) velocity_.x = 0;  // an edge stops it
    if (std::abs(moved.y - wanted.y) > kEdge) velocity_.y = 0;
    if (glm::length(velocity_) < 1) velocity_ = {0, 0};
}

void ScrollRect::Register(Registry& r) {
    RegisterComponent<ScrollRect>(r, "ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("vertical", &ScrollRect::vertical)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("dragThreshold", &ScrollRect::dragThreshold);
}

}  // namespace engine
