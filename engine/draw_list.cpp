/*
 * Turns the loaded scenes into one flat list of draw items, ordered from first painted to last.
 * BuildDrawList starts with a clear item, then CollectWorld walks the scene trees and projects
 * sprites and particles through the main camera, and the result is sorted before it is appended.
 * CollectCanvas then appends each canvas tree in walk order, so UI lands on top of the world.
 * Sprite and text items keep raw pointers to their scene objects, which are valid only while those
 * objects live.
 */
#include "engine/draw_list.h"

#include <algorithm>
#include <functional>

#include "engine/button.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/ui_system.h"

namespace engine {
namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// r.min is the bottom left, as screen y points up: min (10, 20) and size (30, 40) give (10, 20),
// (40, 20), (40, 60), (10, 60).
void SetRectCorners(DrawItem& item, const ScreenRect& r) {
    const glm::vec2 max = r.Max();
    item.corners[0] = r.min;
    item.corners[1] = {max.x, r.min.y};
    item.corners[2] = max;
    item.corners[3] = {r.min.x, max.y};
    item.rect = r;
}

struct WorldItem {
    DrawItem item;
    int order;
    float depth;
};

// A quad of `size` world units around `center` in the object's frame, through the camera.
bool ProjectQuad(const Camera& cam, const Transform& t, glm::vec2 size, DrawItem& item,
                 float& depth) {
    static constexpr glm::vec2 kCorners[4] = {
        {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    depth = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 world = t.TransformPoint(glm::vec3(kCorners[i] * size, 0.0f));
        const glm::vec3 screen = cam.WorldToScreenPoint(world);
        // With a perspective camera, one corner at or before the near plane drops the whole quad;
        // the caller then discards the partly filled item.
        if (!cam.orthographic && screen.z <= cam.nearClipPlane) return false;
        item.corners[i] = glm::vec2(screen);
        // Averages the four corners: depths 4, 4, 6 and 6 give 5.
        depth += screen.z * 0.25f;
    }
    return true;
}

void CollectWorld(Engine& engine, const Camera& cam, std::vector<WorldItem>& out) {
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        // Returning here prunes the whole subtree, so children of an inactive object or of a
        // canvas are not visited; CollectCanvas handles canvas trees.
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
                for (const auto& p : ps->Particles()) {
                    // Particles share order 100: a sprite with order 101 covers them, one with 99
                    // lies beneath, and at 100 depth decides.
                    WorldItem w{{}, 100, 0};
                    w.item.object = &o;
                    w.item.sprite = ps->sprite.name.empty() ? "particle" : ps->sprite.name;
                    w.item.color = ps->ColorOf(p);
                    const float half = ps->SizeOf(p) * 0.5f;
                    // The offsets run along the world x and y axes, so the object's transform is
                    // not applied here.
                    const glm::vec3 c0 =
                        cam.WorldToScreenPoint(p.position - glm::vec3(half, half, 0));
                    const glm::vec3 c1 =
                        cam.WorldToScreenPoint(p.position + glm::vec3(half, half, 0));
                    if (!cam.orthographic && c0.z <= cam.nearClipPlane) continue;
                    SetRectCorners(w.item, {glm::vec2(c0), glm::vec2(c1) - glm::vec2(c0)});
                    w.depth = c0.z;
                    out.push_back(std::move(w));
                }
            }
        }
        for (const auto& child : o.Children()) walk(*child);
    };
    for (const auto& scene : engine.Scenes().LoadedScenes()) {
        for (const auto& root : scene->Roots()) walk(*root);
    }
}

void CollectCanvas(const SceneObject& o, const Button* pressed, DrawList& out) {
    if (!o.ActiveSelf() || !o.IsAlive()) return;
    const auto* button = o.GetComponent<Button>();
    Color tint{1, 1, 1, 1};
    // The tint reaches images on the button's own object, not its text or children; disabled wins
    // over pressed.
    if (button && button->IsActiveAndEnabled()) {
        if (!button->interactable)
            tint = button->disabledColor;
        else if (button == pressed)
            tint = button->pressedColor;
    }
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
            SetRectCorners(item, RectOnScreen(o));
            out.push_back(std::move(item));
        } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
            if (text->text.empty()) continue;
            DrawItem item;
            item.kind = DrawItem::Kind::Text;
            item.object = &o;
            item.text = text->text;
            item.color = text->color;
            const Canvas* canvas = CanvasOf(o);
            // A font size of 20 on a canvas scaled by 1.5 gives 30 pixels.
            item.fontPixels = text->fontSize * (canvas ? canvas->ScaleFactor() : 1.0f);
            item.alignment = text->alignment;
            item.wrap = text->wrap;
            item.bold = text->bold;
            SetRectCorners(item, RectOnScreen(o));
            out.push_back(std::move(item));
        }
    }
    // Children follow their parent's own items, so they are painted over it.
    for (const auto& child : o.Children()) CollectCanvas(*child, pressed, out);
}

}  // namespace

DrawList BuildDrawList(Engine& engine) {
    DrawList list;
    if (const Camera* cam = Camera::Main()) {
        DrawItem clear;
        clear.kind = DrawItem::Kind::Clear;
        clear.color = cam->backgroundColor;
        list.push_back(clear);
        std::vector<WorldItem> world;
        // The sort below is stable, so this walk order still decides between items of equal order
        // and depth. Order and depth pairs (1, 20), (0, 5), (0, 9) come out as (0, 9), (0, 5), (1,
        // 20).
        CollectWorld(engine, *cam, world);
        // Lower sorting orders first, then back to front.
        std::stable_sort(world.begin(), world.end(), [](const WorldItem& a, const WorldItem& b) {
            return a.order != b.order ? a.order < b.order : a.depth > b.depth;
        });
        for (auto& w : world) list.push_back(std::move(w.item));
    } else {
        // Without a main camera the world is left out, but canvases are still collected over
        // black.
        DrawItem clear;
        clear.kind = DrawItem::Kind::Clear;
        clear.color = {0, 0, 0, 1};
        list.push_back(clear);
    }
    const UiSystem* ui = engine.GetSystem<UiSystem>();
    const Button* pressed = ui ? ui->PressedButton() : nullptr;
    for (Canvas* canvas : CanvasesInOrder(engine))
        CollectCanvas(canvas->GetObject(), pressed, list);
    return list;
}

// CollectCanvas skips empty texts, so a list from BuildDrawList yields none here; equal texts stay
// as separate entries.
std::vector<std::string> VisibleTexts(const DrawList& list) {
    std::vector<std::string> texts;
    for (const auto& item : list) {
        if (item.kind == DrawItem::Kind::Text) texts.push_back(item.text);
    }
    return texts;
}

}  // namespace engine
