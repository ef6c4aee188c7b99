#pragma once
// Base of every component. Lifecycle, in order (the engine guarantees it):
//
//   1. Awake      once, when its object is first active in a live scene
//                 (scene activation, Instantiate, SetActive(true), AddComponent).
//   2. OnEnable   right after Awake, and whenever it becomes enabled and active again.
//   3. Start      once, before its first FixedUpdate/Update, and only after every component
//                 of the same activation has had Awake and OnEnable.
//   4. FixedUpdate every physics step; Update then LateUpdate every frame; routines after
//                 Update; contact callbacks after each physics step.
//   5. OnDisable  when disabled, deactivated or destroyed while enabled; its routines stop.
//   6. OnDestroy  once, at the end of the frame in which Destroy was called.
//
// Awake and OnEnable interleave per component, object by object (depth first, in scene
// order). OnApplicationQuit reaches every live component before the final teardown, and
// OnApplicationFocus whenever the window gains or loses focus.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/callbacks.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace engine {

class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& GetObject() const { return *owner_; }
    Transform& GetTransform() const { return owner_->GetTransform(); }
    const std::string& Name() const { return owner_->Name(); }

    bool Enabled() const { return enabled_; }
    /// Enables or disables the component; OnEnable/OnDisable run at once when it is live.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return enabledDelivered_; }

    template <class T>
    T* GetComponent() const {
        return owner_->GetComponent<T>();
    }

    /// Starts a routine owned by this component; refused (0) when it is not active and enabled.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    /// Connects `handler` to an event for as long as this component stays enabled: the
    /// connection is dropped when it is disabled or destroyed, and nothing is left to undo
    /// by hand, even when the event's owner went first. Call it from OnEnable.
    template <class Owner, class... A, class F>
    void Listen(Event<Owner, A...>& event, F&& handler) {
        Listen(event.Sink(), std::forward<F>(handler));
    }
    template <class... A, class F>
    void Listen(Sink<A...> sink, F&& handler) {
        connections_.emplace_back(sink.Connect(std::forward<F>(handler)));
    }
    /// Drops every connection made with Listen.
    void StopListening() { connections_.clear(); }

    /// Whether the engine calls this component for `callback` (its type overrides it).
    bool Calls(Callback callback) const { return Has(callbacks_, callback); }

    // Lifecycle and engine callbacks; override what you need.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    /// Adds what this component shows (or lays out) to `state`. Every component that the
    /// draw list or a layout reads overrides it, naming each field read there, so a direct
    /// write to one is seen: the screen is built again only when a hash or a counted write
    /// changed.
    virtual void AddDrawnState(DrawnState& /*state*/) const {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class ContentLibrary;
    friend class RoutineScheduler;
    template <class T, class... Args>
    friend std::unique_ptr<T> MakeComponent(Args&&... args);
    SceneObject* owner_ = nullptr;
    std::vector<ScopedConnection, PoolAllocator<ScopedConnection>> connections_;
    OwnedRoutines routines_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledDelivered_ = false;  ///< OnEnable ran and OnDisable has not yet
    CallbackSet callbacks_ = kAllCallbacks;
    int updateSlots_[4] = {-1, -1, -1, -1};  ///< index in each of the engine's call lists, or -1
};

template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->callbacks_ = CallbacksOf<T>();
    return component;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) found.push_back(t);
    }
    return found;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
        if (T* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

}  // namespace engine
