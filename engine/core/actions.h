#pragma once
// A list of calls bound in content (a button's onClick): each names a target object, a
// component type and a method with at most one static argument.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class ActionList {
public:
    /// Binds a call on a component; skipped once the component has been destroyed.
    void Add(Ref<Component> target, std::function<void(Component&)> call, std::string description);
    /// Adds a call made from code rather than content.
    void Add(std::function<void()> call, std::string description = "code");
    /// Calls every bound method whose target still exists, in order.
    void Invoke() const;
    size_t Count() const { return actions_.size(); }
    std::vector<std::string> Descriptions() const;
    /// The same calls, aimed at the copies of targets that were copied (see CopyMap).
    ActionList CopyFor(const CopyMap& map) const;

private:
    struct Action {
        bool hasTarget;
        Ref<Component> target;
        std::function<void(Component&)> call;
        std::function<void()> codeCall;
        std::string description;  ///< "Wheel: SpinWheel.SpinTheWheel", for logs and tests
    };
    std::vector<Action> actions_;
};

}  // namespace engine
