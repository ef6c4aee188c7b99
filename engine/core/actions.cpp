/*
 * Runs and copies lists of bound calls. An entry either aims at a component through a Ref or wraps
 * plain code, and hasTarget decides which of its two functions is used.
 */
#include "engine/core/actions.h"

namespace engine {

void ActionList::Add(Ref<Component> target, std::function<void(Component&)> call,
                     std::string description) {
    actions_.push_back({true, target, std::move(call), {}, std::move(description)});
}

void ActionList::Add(std::function<void()> call, std::string description) {
    actions_.push_back({false, {}, {}, std::move(call), std::move(description)});
}

void ActionList::Invoke() const {
    // Copy: a call may destroy the object that owns this list.
    const std::vector<Action> actions = actions_;
    for (const auto& a : actions) {
        if (!a.hasTarget) {
            a.codeCall();
        } else if (Component* target = a.target.Get()) {
            a.call(*target);
        }
    }
}

ActionList ActionList::CopyFor(const CopyMap& map) const {
    ActionList copy = *this;
    for (auto& a : copy.actions_) {
        if (!a.hasTarget) continue;
        // Targets outside the copied tree are not in the map and stay shared with the original
        // list.
        auto it = map.find(a.target.Get());
        if (it != map.end()) a.target = static_cast<Component*>(it->second);
    }
    return copy;
}

std::vector<std::string> ActionList::Descriptions() const {
    std::vector<std::string> out;
    for (const auto& a : actions_) out.push_back(a.description);
    return out;
}

}  // namespace engine
