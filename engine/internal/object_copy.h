#pragma once
// Copies of live objects: a template made from an object as it stands, instantiable later.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/fwd.h"

namespace engine {

/// Copies `original` and its subtree as they stand: names, tags, active flags, transforms,
/// rects, components with their enabled flags and the values of their registered fields.
/// References into the subtree point at the copies; references outside it are kept. The copy
/// belongs to no scene until it is added to one. A component whose type is not registered, or
/// a field with a setter of its own, cannot be copied: `problems` says which.
std::unique_ptr<SceneObject> CopyObjectTree(const Registry& registry, const SceneObject& original,
                                            std::vector<std::string>& problems);

/// A copy of an object kept aside, in a scene that never runs: later changes to the
/// original do not reach it.
class LiveTemplate {
public:
    LiveTemplate(const Registry& registry, const SceneObject& original,
                 std::vector<std::string>& problems);
    const SceneObject& Root() const { return *root_; }

private:
    Scene holder_;
    SceneObject* root_ = nullptr;
};

}  // namespace engine
