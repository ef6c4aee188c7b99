#pragma once
// Inside the engine and the content readers: what the content loader makes of scenes and
// templates (definitions, field values as JSON) and the context a field reader reports to.
// Game code that only loads scenes and instantiates templates needs content.h alone.
#include <functional>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

/// One field's content value. `scope` says where its object paths start: 0 from the nearest
/// template instance holding the object, 1 from the one around that, and so on; past the
/// outermost, from the top of the file (so a value resolves in the file it was written in).
struct FieldValue {
    const FieldInfo* field = nullptr;
    ContentJson value;
    int scope = 0;
};

struct ComponentDef {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldValue> fields;
};

struct ObjectDef {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    std::optional<RectLayout> rect;
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
    bool templateRoot = false;  ///< the root of a template instance placed in a scene or template
};

struct SceneDef {
    std::string name;
    std::string file;
    std::vector<ObjectDef> roots;
    /// Every object in pre-order with the index of its parent (-1 for roots).
    std::vector<std::pair<const ObjectDef*, int>> flat;
};

struct PrefabDef {
    std::string name;
    std::string file;
    ObjectDef root;
};

/// Where a value is being read, and where its errors go.
class LoadContext {
public:
    LoadContext(const Registry& registry, const class ContentLibrary* content, std::string file,
                std::vector<std::string>& errors)
        : registry_(registry), content_(content), file_(std::move(file)), errors_(errors) {}

    const Registry& GetRegistry() const { return registry_; }
    const ContentLibrary* Content() const { return content_; }

    /// Reports an error at the current path.
    void Error(std::string_view message);
    bool HasErrors() const { return errors_.size() > errorsAtStart_; }
    size_t ErrorCount() const { return errors_.size(); }

    /// Pushes a path segment for the lifetime of the returned guard.
    class PathGuard {
    public:
        PathGuard(LoadContext& ctx, std::string segment) : ctx_(ctx) {
            ctx_.path_.push_back(std::move(segment));
        }
        ~PathGuard() { ctx_.path_.pop_back(); }
        PathGuard(const PathGuard&) = delete;
        PathGuard& operator=(const PathGuard&) = delete;

    private:
        LoadContext& ctx_;
    };
    PathGuard Push(std::string segment) { return PathGuard(*this, std::move(segment)); }
    std::string PathText() const;

    /// Object lookups for references; unset while reading data assets.
    std::function<SceneObject*(std::string_view path)> findObject;
    SceneObject* self = nullptr;

private:
    const Registry& registry_;
    const ContentLibrary* content_;
    std::string file_;
    std::vector<std::string>& errors_;
    size_t errorsAtStart_ = errors_.size();
    std::vector<std::string> path_;
};

/// Parses JSON text; on failure, an error naming the file and the position.
std::optional<ContentJson> ParseContentJson(std::string_view text, const std::string& file,
                                            std::vector<std::string>& errors);

}  // namespace engine
