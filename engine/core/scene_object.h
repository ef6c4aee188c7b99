#pragma once
// A scene object: a name, a tag, an active flag, a transform, a place in a hierarchy and a
// list of components. A parent owns its children; a scene owns its root objects.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/callbacks.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class Scene;
class SceneObject;

/// Position, rotation and scale relative to the parent, with world-space accessors.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    glm::vec3 LocalPosition() const { return localPosition_; }
    glm::quat LocalRotation() const { return localRotation_; }
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat r);
    void SetLocalScale(glm::vec3 s);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);
    /// Euler angles in degrees (x, y, z), world space.
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    /// Turns by `degrees` about `axis` in world space.
    void Rotate(glm::vec3 axis, float degrees);
    void Translate(glm::vec3 delta) { SetPosition(Position() + delta); }

    /// Local-to-world matrix.
    glm::mat4 LocalToWorld() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    /// Bumped on every write, so systems such as physics can tell code moved the object.
    unsigned Version() const { return version_; }
    /// Bumped on every write of the local scale only: physics rebuilds a shape only then.
    unsigned ScaleVersion() const { return scaleVersion_; }

private:
    /// World space to this transform's local frame, for the chain version it was made at.
    struct WorldToLocal {
        bool made = false;
        unsigned chain = 0;
        const SceneObject* parent = nullptr;
        glm::mat3 linear{1.0f};
        glm::vec3 origin{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< the inverse of the world rotation
    };
    const WorldToLocal& ToLocal() const;
    void Touch();
    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    unsigned version_ = 0;
    unsigned scaleVersion_ = 0;
    mutable WorldToLocal toLocal_;
};

/// Placement of a user-interface element inside its parent's rectangle, in reference pixels.
struct RectLayout {
    glm::vec2 anchor{0.5f, 0.5f};  ///< point of the parent rectangle (0..1) the element hangs on
    glm::vec2 pivot{0.5f, 0.5f};   ///< point of the element (0..1) placed at the anchor
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 offset{0.0f, 0.0f};  ///< from the anchor, in pixels
    bool stretch = false;          ///< fill the parent rectangle instead (size ignored)
    bool operator==(const RectLayout&) const = default;
};

class SceneObject final : public Object {
public:
    SceneObject(std::string name, Scene* scene);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    /// Enables or disables this object and its subtree; components get OnEnable/OnDisable
    /// at once when the object lives in a live scene.
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    bool HasRect() const { return hasRect_; }
    /// For writing: counts as a write (read through a const object).
    RectLayout& Rect();
    const RectLayout& Rect() const { return rect_; }
    void SetRect(const RectLayout& rect);

    Scene* GetScene() const { return scene_; }
    SceneObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    /// The descendant at a '/'-separated path of names ("Canvas/SpinButton"), or nullptr.
    SceneObject* Find(std::string_view path) const;
    /// Path of names from the scene root, for messages.
    std::string Path() const;

    /// Moves this object under `parent` (nullptr: to its scene's roots), keeping its world
    /// position and rotation.
    void SetParent(SceneObject* parent);

    /// Adds a component; lifecycle callbacks run at once when the object is live.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = MakeComponent<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Defined in component.h, where Component is complete.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// First T on this object or a descendant (depth first); inactive ones only if asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Internal: used by the engine and the content loader.
    void Attach(std::unique_ptr<Component> component);
    SceneObject* AddChild(std::unique_ptr<SceneObject> child);
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);

private:
    friend class Engine;
    friend class ContentLibrary;
    friend class Scene;
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    Transform transform_;
    RectLayout rect_;
    bool hasRect_ = false;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
