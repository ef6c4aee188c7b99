/*
 * Turns an amount into a burst of child objects, each with an image and a tween that carries it
 * between the centres of two other objects and then destroys it. Both centres are first converted
 * from the screen into this object's rectangle, since the icons are its children. No list of
 * launched icons is kept: InFlight finds them again by the name Fly gave them.
 */
#include "game/foundations/currency_flight.h"

#include <algorithm>
#include <memory>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tweens/tween.h"
#include "engine/ui/ui.h"

namespace game {
namespace {

constexpr const char* kIconName = "FlyingIcon";

// A screen point as an offset from the bottom left of `parent`'s rectangle.
glm::vec2 OffsetIn(const engine::SceneObject& parent, glm::vec2 screenPoint) {
    const engine::UiPlacement place = engine::PlaceOnScreen(parent);
    // The third component of 1 makes the matrix apply its translation too. Subtracting the
    // rectangle's minimum then moves the origin to its corner: local (20, 10) with a minimum of
    // (-100, -50) gives (120, 60).
    const glm::vec3 local = glm::inverse(place.toScreen) * glm::vec3(screenPoint, 1.0f);
    return glm::vec2(local) - place.rect.min;
}

}  // namespace

void CurrencyFlight::Register(engine::Registry& r) {
    engine::RegisterComponent<CurrencyFlight>(r, "CurrencyFlight")
        .Field("from", &CurrencyFlight::from)
        .Field("to", &CurrencyFlight::to)
        .Field("icon", &CurrencyFlight::icon)
        .Field("iconSize", &CurrencyFlight::iconSize)
        .Field("maxIcons", &CurrencyFlight::maxIcons)
        .Field("duration", &CurrencyFlight::duration)
        .Field("stagger", &CurrencyFlight::stagger)
        .Field("delay", &CurrencyFlight::delay);
}

void CurrencyFlight::Fly(int amount) {
    const engine::SceneObject* start = from.Get();
    const engine::SceneObject* end = to.Get();
    if (amount <= 0 || !start || !end) return;
    engine::SceneObject& self = GetObject();
    const glm::vec2 a = OffsetIn(self, engine::RectOnScreen(*start).Center());
    const glm::vec2 b = OffsetIn(self, engine::RectOnScreen(*end).Center());
    // With maxIcons at 8, an amount of 3 sends 3 icons and 500 sends 8; a maxIcons of 0 or less
    // sends none.
    const int count = std::min(amount, maxIcons);
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* coin =
            self.AddChild(std::make_unique<engine::SceneObject>(kIconName, self.GetScene()));
        engine::RectLayout rect;
        rect.anchor = {0, 0};
        rect.size = iconSize;
        rect.offset = a;
        coin->SetRect(rect);
        auto* image = coin->AddComponent<engine::Image>();
        image->sprite = icon;
        image->raycastTarget = false;
        engine::TweenOptions flight;
        flight.ease = engine::Ease::InQuad;
        flight.unscaledTime = true;
        // With the default timings the first icon leaves at 0.3 s and the eighth at 0.3 + 7 * 0.09
        // = 0.93 s, landing at 1.48 s.
        flight.delay = delay + stagger * static_cast<float>(i);
        // Holds a Ref rather than the raw pointer, because the icon may be gone before its tween
        // completes.
        flight.onComplete = [life = engine::Ref<engine::SceneObject>(coin)] {
            if (engine::SceneObject* o = life.Get()) engine::Destroy(o);
        };
        engine::GetTweens().MoveTo(*coin, glm::vec3(b, 0.0f), duration, flight);
    }
}

int CurrencyFlight::InFlight() const {
    int n = 0;
    for (const auto& child : GetObject().Children()) {
        // A landed icon can still be among the children while its destruction is pending, so it is
        // left out.
        if (child->Name() == kIconName && !child->IsDestroyPending()) ++n;
    }
    return n;
}

}  // namespace game
