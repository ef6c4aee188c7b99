/*
 * Transforms store only local values; world values are worked out on request by walking up the
 * parents, and world setters convert back through the parent before storing. Writes raise version
 * counters, which let ToLocal reuse its cached inverse and let outside code notice changes
 * cheaply. Hierarchy edits hand unique_ptrs between parents and the scene's root list, so an
 * object has one owner at a time. Calls that change what is active tell the engine only when the
 * scene is live and an engine exists.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/internal/transform_writes.h"
#include "engine/log.h"

namespace engine {

// ---------------------------------------------------------------------------------------
// Transform

namespace {
unsigned g_scaleWrites = 0;
unsigned g_sceneWrites = 0;
}  // namespace

unsigned TransformScaleWrites() {
    return g_scaleWrites;
}

unsigned SceneWrites() {
    return g_sceneWrites;
}

void CountSceneWrite() {
    ++g_sceneWrites;
}

void Object::MarkDestroyed() {
    life_.reset();
    CountSceneWrite();
}

// Folds the versions from the root down into one number: a root at version 2 gives 3, and its
// child at version 4 gives 3 * kChainMix + 5. The multiplication keeps a write to the parent apart
// from one to the child, and the added 1 lets a parent with no writes count too.
unsigned ChainVersion(const SceneObject& object) {
    const SceneObject* parent = object.Parent();
    return (parent ? ChainVersion(*parent) * kChainMix : 0u) + object.GetTransform().Version() + 1;
}

void Transform::Touch() {
    ++version_;
    CountSceneWrite();
}

void Transform::SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(glm::quat r) {
    // Kept at unit length, since turning points and building the matrix both take that for
    // granted.
    localRotation_ = glm::normalize(r);
    Touch();
}

void Transform::SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    ++scaleVersion_;
    ++g_scaleWrites;
    Touch();
}

glm::mat4 Transform::LocalToWorld() const {
    // Translation * rotation * scale, written out: the rotation's columns scaled in place.
    glm::mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.0f);
    if (const SceneObject* parent = owner_.Parent())
        return parent->GetTransform().LocalToWorld() * local;
    return local;
}

glm::vec3 Transform::Position() const {
    if (const SceneObject* parent = owner_.Parent())
        return parent->GetTransform().TransformPoint(localPosition_);
    return localPosition_;
}

glm::quat Transform::Rotation() const {
    if (const SceneObject* parent = owner_.Parent())
        return parent->GetTransform().Rotation() * localRotation_;
    return localRotation_;
}

// Under an unturned parent at (10, 0, 0) with scale 2, a world position of (14, 0, 0) is stored as
// (2, 0, 0).
void Transform::SetPosition(glm::vec3 world) {
    const SceneObject* parent = owner_.Parent();
    SetLocalPosition(parent ? parent->GetTransform().InverseTransformPoint(world) : world);
}

void Transform::SetRotation(glm::quat world) {
    const SceneObject* parent = owner_.Parent();
    SetLocalRotation(parent ? parent->GetTransform().ToLocal().rotation * world : world);
}

glm::vec3 Transform::EulerAngles() const {
    return glm::degrees(glm::eulerAngles(Rotation()));
}

void Transform::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(glm::quat(glm::radians(degrees)));
}

// The new turn goes on the left of the world rotation, which makes the axis a world axis. Its
// length does not matter, but it must not be zero.
void Transform::Rotate(glm::vec3 axis, float degrees) {
    SetRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * Rotation());
}

// With scale 2, a quarter turn about z and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0,
// 0), then (0, 2, 0), then (5, 2, 0).
glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    // Level by level (scale, turn, move) rather than through matrices: physics and layout
    // ask this for every moved object every step.
    const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    if (const SceneObject* parent = owner_.Parent())
        return parent->GetTransform().TransformPoint(inParent);
    return inParent;
}

// Children placed in world space (physics, every step) ask their parent for this over and
// over: it is worked out once per write to the chain above.
const Transform::WorldToLocal& Transform::ToLocal() const {
    const unsigned chain = ChainVersion(owner_);
    // The parent is compared as well because a different parent can have the same chain value. A
    // new parent further up shows in the chain, as SetParent writes to the transform it moves.
    if (!toLocal_.made || chain != toLocal_.chain || owner_.Parent() != toLocal_.parent) {
        const glm::mat4 toWorld = LocalToWorld();
        toLocal_ = {true,
                    chain,
                    owner_.Parent(),
                    glm::inverse(glm::mat3(toWorld)),
                    glm::vec3(toWorld[3]),
                    glm::inverse(Rotation())};
    }
    return toLocal_;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    if (glm::any(glm::equal(localScale_, glm::vec3(0.0f))))
        return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
    // The move is undone first, then turn and scale together: the reverse of TransformPoint.
    const WorldToLocal& toLocal = ToLocal();
    return toLocal.linear * (world - toLocal.origin);
}

// ---------------------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(std::string name, Scene* scene)
    : name_(std::move(name)), transform_(*this), scene_(scene) {}

SceneObject::~SceneObject() {
    // Components go first: their destructors may look at the object.
    components_.clear();
    children_.clear();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void SceneObject::SetTag(std::string tag) {
    tag_ = std::move(tag);
    CountSceneWrite();  // the main camera is found by its tag
}

// A reference kept and written later is not counted again, so ask for it anew before each round of
// writes. Unlike SetRect, this leaves hasRect_ alone.
RectLayout& SceneObject::Rect() {
    CountSceneWrite();  // handed out to be written
    return rect_;
}

void SceneObject::SetRect(const RectLayout& rect) {
    rect_ = rect;
    hasRect_ = true;
    CountSceneWrite();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    CountSceneWrite();
    const bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    const bool isActive = ActiveInHierarchy();
    // Under an inactive parent both states are false: the flag is stored for when the parent
    // becomes active, but no callbacks run now.
    if (wasActive == isActive || !scene_ || !scene_->IsLive() || !Engine::HasCurrent()) return;
    if (isActive) {
        Engine::Current().ActivateObjects({this});
    } else {
        Engine::Current().DeactivateTree(*this);
    }
}

// For "Panel/Title" the first pass takes the child Panel, the second its child Title. The first
// living match wins at each level, with no going back to a later sibling of the same name. An
// empty path gives this object itself.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->IsAlive() && child->name_ == name) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void SceneObject::SetParent(SceneObject* parent) {
    if (parent == parent_) return;
    for (const SceneObject* p = parent; p; p = p->parent_) {
        if (p == this) return;  // refusing a cycle
    }
    // Read before detaching, while the old parents still define the world values.
    const glm::vec3 position = transform_.Position();
    const glm::quat rotation = transform_.Rotation();
    const bool wasActive = ActiveInHierarchy();
    // self holds the object between its two owners; without it, leaving the old list would destroy
    // it.
    std::unique_ptr<SceneObject> self =
        parent_ ? parent_->DetachChild(this) : scene_->DetachRoot(this);
    if (parent) {
        parent->AddChild(std::move(self));
    } else {
        scene_->AddRoot(std::move(self));
    }
    // These convert through the new parent. Local scale is kept, so an object of scale 1 moved
    // under a parent of scale 2 doubles in size.
    transform_.SetPosition(position);
    transform_.SetRotation(rotation);
    transform_.SetLocalScale(transform_.LocalScale());  // its scale in the world may differ now
    const bool isActive = ActiveInHierarchy();
    if (wasActive != isActive && scene_ && scene_->IsLive() && Engine::HasCurrent()) {
        if (isActive)
            Engine::Current().ActivateObjects({this});
        else
            Engine::Current().DeactivateTree(*this);
    }
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    CountSceneWrite();
    Component& c = *component;
    components_.push_back(std::move(component));
    // In a scene still being built nothing runs here; SceneManager::Activate hands the roots to
    // the engine later.
    if (scene_ && scene_->IsLive() && Engine::HasCurrent()) Engine::Current().OnComponentAdded(c);
}

// Local values are kept, so the child lands in the new parent's frame; SetParent is what preserves
// the world position. The returned pointer stays good when the list grows, because the list holds
// pointers.
SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    CountSceneWrite();
    child->SetSceneRecursive(scene_);
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    CountSceneWrite();
    children_.erase(it);
    // scene_ stays set, because SetParent may go on to use it to reach AddRoot.
    owned->parent_ = nullptr;
    return owned;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

// ---------------------------------------------------------------------------------------
// Scene

Scene::~Scene() = default;

// The first name picks a root and the rest is left to SceneObject::Find, so "Canvas/SpinButton"
// asks the root Canvas for "SpinButton".
SceneObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->IsAlive() && root->Name() == name) {
            return slash == std::string_view::npos ? root.get()
                                                   : root->Find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

SceneObject* Scene::CreateObject(std::string name) {
    return AddRoot(std::make_unique<SceneObject>(std::move(name), this));
}

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> object) {
    object->parent_ = nullptr;
    CountSceneWrite();
    object->SetSceneRecursive(this);
    roots_.push_back(std::move(object));
    return roots_.back().get();
}

std::unique_ptr<SceneObject> Scene::DetachRoot(SceneObject* object) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const auto& r) { return r.get() == object; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    CountSceneWrite();
    roots_.erase(it);
    return owned;
}

// ---------------------------------------------------------------------------------------
// Component

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored even when the engine is not told, so a component in a scene still being built keeps
    // the setting.
    enabled_ = enabled;
    if (owner_ && owner_->GetScene() && owner_->GetScene()->IsLive() && Engine::HasCurrent())
        Engine::Current().OnComponentEnabledChanged(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("A routine cannot start on {0}: the component is not active and enabled",
                     owner_ ? owner_->Path() : std::string("?"));
        return 0;
    }
    // The component is passed along so that StopAllRoutines can later name it to stop what it
    // started.
    return Engine::Current().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    Engine::Current().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    Engine::Current().Routines().StopAll(this);
}

}  // namespace engine
