#pragma once
// A loaded scene: a name and its root objects. Scenes are built from content by the
// scene manager; a scene is live once activated (its components get callbacks).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    bool IsLive() const { return live_; }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    /// The object at a '/'-separated path of names from the roots, or nullptr.
    SceneObject* Find(std::string_view path) const;
    /// Creates an empty root object.
    SceneObject* CreateObject(std::string name);

    SceneObject* AddRoot(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject* object);

private:
    friend class Engine;
    friend class SceneManager;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
