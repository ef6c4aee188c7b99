/*
 * Turns the mouse position into the UI object under it, and a press and release into a button
 * click. Each query collects and sorts the canvases afresh, then searches them from the last drawn
 * back to the first. The object hit is followed up through its parents to a button. LateFrame runs
 * that search on the press and again on the release; pressed_ is the only state kept between them.
 */
#include "engine/ui_system.h"

#include <algorithm>

#include "engine/scene.h"

namespace engine {
namespace {

bool IsRaycastTarget(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget)
            return true;
        if (auto* text = dynamic_cast<const Text*>(c.get()); text && text->raycastTarget)
            return true;
    }
    return false;
}

// Depth first in drawing order; the last hit is the topmost. A mask that the point misses
// hides its whole subtree from the point, as it hides it from the eye.
void HitWalk(const SceneObject& o, const UiPlacement& place, glm::vec2 p, SceneObject*& hit) {
    if (!o.ActiveSelf() || !o.IsAlive()) return;
    if (IsRaycastTarget(o) && place.Contains(p)) hit = const_cast<SceneObject*>(&o);
    // Tested after the object itself, so a mask clips its descendants but not its own graphic.
    if (const auto* mask = o.GetComponent<RectMask>();
        mask && mask->IsActiveAndEnabled() && !place.Bounds().Contains(p))
        return;
    for (const auto& child : o.Children()) HitWalk(*child, PlaceChild(place, *child), p, hit);
}

}  // namespace

std::vector<Canvas*> CanvasesInOrder(Engine& engine) {
    std::vector<Canvas*> canvases;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.ActiveSelf() || !o.IsAlive()) return;
        if (auto* c = o.GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) {
            canvases.push_back(c);
            return;  // nested canvases draw with their parent
        }
        for (const auto& child : o.Children()) collect(*child);
    };
    for (const auto& scene : engine.Scenes().LoadedScenes()) {
        for (const auto& root : scene->Roots()) collect(*root);
    }
    // Stable, so equal orders keep scene and hierarchy order: A=1, B=0, C=0 becomes B, C, A, and
    // HitTest tries A, C, B.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return canvases;
}

SceneObject* UiSystem::HitTest(Engine& engine, glm::vec2 screenPoint) const {
    const auto canvases = CanvasesInOrder(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        SceneObject* hit = nullptr;
        HitWalk((*it)->GetObject(), PlaceCanvas(**it), screenPoint, hit);
        if (hit) return hit;
    }
    return nullptr;
}

Button* UiSystem::ButtonAt(Engine& engine, glm::vec2 screenPoint) const {
    for (SceneObject* o = HitTest(engine, screenPoint); o; o = o->Parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
        // Checked after the button, so one on the canvas object itself still counts, but none
        // above it does.
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void UiSystem::LateFrame(Engine& engine) {
    const Input& input = engine.GetInput();
    const glm::vec2 p = input.MousePosition();
    if (input.GetMouseButtonDown(0)) {
        Button* b = ButtonAt(engine, p);
        pressed_ = b && b->interactable ? b : nullptr;
    }
    // Not an else: a press and release within one frame still click.
    if (input.GetMouseButtonUp(0)) {
        Button* b = pressed_.Get();
        // Cleared before Click, so handlers see no held button, and a release elsewhere disarms
        // too.
        pressed_.Reset();
        if (b && ButtonAt(engine, p) == b) b->Click();
    }
}

}  // namespace engine
