/*
 * Finds what lies under the pointer and turns presses, moves and releases into button clicks or
 * scroll drags. LateFrame first brings the layouts up to date, since hit testing reads the
 * rectangles they write, then arms a button and a scroll view on press, feeds moves to HandleDrag
 * and settles the outcome on release. Hit testing walks each canvas in drawing order, and the
 * canvases themselves from the topmost down. The press state lives in pressed_, scroll_ and
 * dragging_, which release clears.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <functional>

#include "engine/core/scene.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"

namespace engine {
namespace {

// Depth first in drawing order; the last hit is the topmost. A mask that the point misses
// hides its whole subtree from the point, as it hides it from the eye.
void HitWalk(const SceneObject& o, const UiPlacement& place, glm::vec2 p, SceneObject*& hit) {
    // Leaving here skips the whole subtree, so children of an inactive object take no taps.
    if (!o.ActiveSelf() || !o.IsAlive()) return;
    // Overwriting is the point: children come after their parent and later siblings after earlier
    // ones, so the last write is the item drawn on top. The test precedes the mask check because a
    // mask clips only the children, not its own object.
    if (IsRaycastTarget(o) && place.Contains(p)) hit = const_cast<SceneObject*>(&o);
    if (const auto* mask = o.GetComponent<RectMask>();
        mask && mask->IsActiveAndEnabled() && !place.Bounds().Contains(p))
        return;
    for (const auto& child : o.Children()) HitWalk(*child, PlaceChild(place, *child), p, hit);
}

}  // namespace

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
    // Stability matters: canvases with equal sortingOrder keep the order they were collected in,
    // by scene and then by place in the scene.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return canvases;
}

bool DrawnOver(Engine& engine, const SceneObject& upper, const SceneObject& lower) {
    // An object is not over itself or over an ancestor, though the walk below would number it
    // after the ancestor.
    for (const SceneObject* o = &upper; o; o = o->Parent()) {
        if (o == &lower) return false;
    }
    // One running index spans all the canvases, so positions on different canvases compare
    // directly; -1 marks an object the walk did not reach.
    int index = 0, upperAt = -1, lowerAt = -1;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (&o == &upper) upperAt = index;
        if (&o == &lower) lowerAt = index;
        ++index;
        for (const auto& child : o.Children()) walk(*child);
    };
    for (const Canvas* canvas : CanvasesInOrder(engine)) walk(canvas->GetObject());
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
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
    // The hit is often a label or icon inside the button, so the search climbs from it to the
    // nearest enabled button, but not beyond the canvas. A button that is not interactable is
    // still returned; LateFrame checks that when it arms one.
    for (SceneObject* o = HitTest(engine, screenPoint); o; o = o->Parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void UiSystem::AddLayout(LayoutGroup& group) {
    // A group listed twice would be applied twice in each pass.
    if (std::find(layouts_.begin(), layouts_.end(), &group) == layouts_.end())
        layouts_.push_back(&group);
}

void UiSystem::ApplyLayouts() {
    // A disabled group leaves the list here and comes back through AddLayout when it is enabled.
    std::erase_if(layouts_,
                  [](const Ref<LayoutGroup>& g) { return !g || !g->IsActiveAndEnabled(); });
    // Inner groups first, so a group that fits its content has its size before its parent
    // places it.
    auto depth = [](const LayoutGroup& g) {
        int d = 0;
        for (const SceneObject* o = &g.GetObject(); o; o = o->Parent()) ++d;
        return d;
    };
    // The pass runs over this separate list, so an AddLayout call during Apply cannot invalidate
    // the loop.
    std::vector<std::pair<int, LayoutGroup*>> order;
    for (const auto& g : layouts_) {
        if (g->GetObject().ActiveInHierarchy()) order.emplace_back(depth(*g), g.Get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [d, g] : order) g->Apply();
}

void UiSystem::HandleDrag(Engine& engine, glm::vec2 p) {
    ScrollRect* scroll = scroll_.Get();
    if (!scroll || !scroll->IsActiveAndEnabled()) return;
    if (!dragging_) {
        const Canvas* canvas = CanvasOf(scroll->GetObject());
        // The threshold is in reference pixels and the pointer in screen pixels: 24 at a scale
        // factor of 0.5 is a dead zone of 12.
        const float dead = scroll->dragThreshold * (canvas ? canvas->ScaleFactor() : 1.0f);
        if (glm::length(p - pressPoint_) <= dead) return;
        dragging_ = true;
        pressed_.Reset();  // a drag is not a tap
        scroll->BeginDrag();
        // The first step runs from the press point, so the content catches up with the distance
        // spent in the dead zone.
        lastPoint_ = pressPoint_;
    }
    // A still pointer sends no step, so the view's last move grows old and EndDrag can tell that
    // the finger had stopped.
    if (p == lastPoint_) return;
    scroll->DragBy(p - lastPoint_, engine.GetTime().unscaledDeltaTime);
    lastPoint_ = p;
}

void UiSystem::LayOut(Engine& engine) {
    if (laidOutFrom_ == ScreenInputsOf(engine)) return;
    ApplyLayouts();
    // Read again after the pass, because the layouts' own writes may change the inputs; keeping
    // the earlier value could make every call lay out again.
    laidOutFrom_ = ScreenInputsOf(engine);
}

void UiSystem::LateFrame(Engine& engine) {
    LayOut(engine);
    const Input& input = engine.GetInput();
    const glm::vec2 p = input.MousePosition();
    if (input.GetMouseButtonDown(0)) {
        Button* b = ButtonAt(engine, p);
        pressed_ = b && b->interactable ? b : nullptr;
        scroll_.Reset();
        dragging_ = false;
        pressPoint_ = lastPoint_ = p;
        for (SceneObject* o = HitTest(engine, p); o; o = o->Parent()) {
            if (auto* s = o->GetComponent<ScrollRect>(); s && s->IsActiveAndEnabled()) {
                scroll_ = s;
                break;
            }
        }
    }
    // The release frame counts too: a last move past the dead zone still disarms the button before
    // the click is decided.
    if (input.GetMouseButton(0) || input.GetMouseButtonUp(0)) HandleDrag(engine, p);
    if (input.GetMouseButtonUp(0)) {
        // Taken after HandleDrag, so a drag leaves null here. The press state is cleared before
        // Click runs, so a handler that looks at this system finds no button held.
        Button* b = pressed_.Get();
        pressed_.Reset();
        if (ScrollRect* s = scroll_.Get(); s && dragging_) s->EndDrag();
        scroll_.Reset();
        dragging_ = false;
        // Releasing over another button, or one now covered, clicks nothing.
        if (b && ButtonAt(engine, p) == b) b->Click();
    }
}

void UiSystem::Render(Engine& engine) {
    // Objects made at the end of the frame (scene activations, templates) are placed before
    // they are drawn.
    LayOut(engine);
}

}  // namespace engine
