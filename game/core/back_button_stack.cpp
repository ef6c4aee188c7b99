#include "game/core/back_button_stack.h"

#include <algorithm>

namespace game {

void BackButtonStack::Add(engine::Button* button) {
    buttons_.emplace_back(button);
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
