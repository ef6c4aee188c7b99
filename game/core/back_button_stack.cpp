#include "game/core/back_button_stack.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace game {

namespace {

// Where the button's screen stands among the open ones: screens opened later sit above it.
int ScreenOrder(const engine::Button* button) {
    const engine::Scene* scene = button ? button->GetObject().GetScene() : nullptr;
    const auto& open = engine::GetScenes().LoadedScenes();
    for (size_t i = 0; i < open.size(); ++i) {
        if (open[i].get() == scene) return static_cast<int>(i);
    }
    return static_cast<int>(open.size());
}

}  // namespace

void BackButtonStack::Add(engine::Button* button) {
    // On top of its own screen's buttons, under those of screens opened since: a button held
    // back for a while (a banner's button delay) comes back where it was, not above a popup
    // that opened meanwhile.
    const int order = ScreenOrder(button);
    const auto above = std::find_if(buttons_.begin(), buttons_.end(),
                                    [order](const engine::Ref<engine::Button>& b) {
                                        return b && ScreenOrder(b.Get()) > order;
                                    });
    buttons_.emplace(above, button);
}

bool BackButtonStack::Remove(engine::Button* button) {
    DropDestroyed();
    if (!button) return true;
    const auto own = std::find(buttons_.rbegin(), buttons_.rend(), button);
    if (own == buttons_.rend()) return false;
    buttons_.erase(std::next(own).base());
    return true;
}

engine::Button* BackButtonStack::Top() const {
    return buttons_.empty() ? nullptr : buttons_.back().Get();
}

bool BackButtonStack::TapTop() {
    DropDestroyed();
    engine::Button* top = Top();
    if (!top) return false;
    top->Click();
    return true;
}

void BackButtonStack::DropDestroyed() {
    std::erase_if(buttons_, [](const engine::Ref<engine::Button>& b) { return !b; });
}

}  // namespace game
