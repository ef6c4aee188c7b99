#pragma once
// Which engine callbacks a component type overrides. The engine calls a component only for
// the callbacks its type overrides, so a scene of labels and images costs no empty virtual
// calls per frame. The set is worked out at compile time wherever the concrete type is known
// (AddComponent, the registry); a component made another way is called for everything.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Component;
class Collider;
class DrawnState;
struct Collision;

enum class Callback : uint16_t {
    FixedUpdate = 1 << 0,
    Update = 1 << 1,
    LateUpdate = 1 << 2,
    Collision = 1 << 3,  ///< OnCollisionEnter or OnCollisionExit
    Trigger = 1 << 4,    ///< OnTriggerEnter or OnTriggerExit
    Focus = 1 << 5,      ///< OnApplicationFocus
    Quit = 1 << 6,       ///< OnApplicationQuit
    Drawn = 1 << 7,      ///< AddDrawnState: what it shows is hashed each frame
};

using CallbackSet = uint16_t;
inline constexpr CallbackSet kAllCallbacks = 0xffff;

constexpr bool Has(CallbackSet set, Callback c) {
    return (set & static_cast<CallbackSet>(c)) != 0;
}

namespace callbacks_impl {

// `&T::F` names Component's own function (with Component in its type) only when T and its
// bases up to Component leave F alone. An override that is private, or an overload, makes
// the expression fail or change type: both count as overridden, which is the safe answer.
template <class T>
concept InheritsFixedUpdate = std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
template <class T>
concept InheritsUpdate = std::is_same_v<decltype(&T::Update), void (Component::*)()>;
template <class T>
concept InheritsLateUpdate = std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
template <class T>
concept InheritsCollision =
    std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)> &&
    std::is_same_v<decltype(&T::OnCollisionExit), void (Component::*)(const Collision&)>;
template <class T>
concept InheritsTrigger =
    std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> &&
    std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>;
template <class T>
concept InheritsFocus = std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>;
template <class T>
concept InheritsQuit = std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>;
template <class T>
concept InheritsDrawnState =
    std::is_same_v<decltype(&T::AddDrawnState), void (Component::*)(DrawnState&) const>;

constexpr CallbackSet Bit(bool overridden, Callback c) {
    return overridden ? static_cast<CallbackSet>(c) : CallbackSet{0};
}

}  // namespace callbacks_impl

/// The callbacks `T` overrides.
template <class T>
constexpr CallbackSet CallbacksOf() {
    using namespace callbacks_impl;
    return Bit(!InheritsFixedUpdate<T>, Callback::FixedUpdate) |
           Bit(!InheritsUpdate<T>, Callback::Update) |
           Bit(!InheritsLateUpdate<T>, Callback::LateUpdate) |
           Bit(!InheritsCollision<T>, Callback::Collision) |
           Bit(!InheritsTrigger<T>, Callback::Trigger) | Bit(!InheritsFocus<T>, Callback::Focus) |
           Bit(!InheritsQuit<T>, Callback::Quit) | Bit(!InheritsDrawnState<T>, Callback::Drawn);
}

/// Makes a component of type T that knows which callbacks it overrides.
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args);

}  // namespace engine
