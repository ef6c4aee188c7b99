#pragma once
// Finding a component of the running engine, for headers that look one up and need nothing
// else of engine/core/engine.h.
#include <functional>

#include "engine/fwd.h"

namespace engine {

/// First component matching `match` on an active object of a live scene of the current engine.
Component* FindComponent(const std::function<bool(Component&)>& match);

template <class T>
T* FindObjectOfType() {
    return static_cast<T*>(
        FindComponent([](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }));
}

}  // namespace engine
