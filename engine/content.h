#pragma once
// Content: scenes (assets/scenes/*.json), object templates (assets/prefabs/*.json) and data
// assets (assets/tables/*.json), loaded and checked once at start. Broken content is
// reported as errors naming the file and the path to the bad value, and the game does not
// start on it.
//
// An object: { "name": "...", "tag": "Player", "active": true,
//              "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
//              "rect": { "anchor": [x, y], "pivot": [x, y], "size": [w, h], "offset": [x, y],
//                        "stretch": false },
//              "components": [ { "type": "Name", "enabled": true, "field": value, ... } ],
//              "children": [ objects ] }
// A scene: { "objects": [ objects ] }. A template: one object.
//
// Anywhere an object goes, an instance of a template can go instead: a copy of the template
// with its own name and placement, what it adds, and overrides by path inside the template
// ("." is its root; a component type names the first component of that type there):
//   { "template": "CurrencyPill", "name": "Coins", "rect": { "offset": [40, -40] },
//     "overrides": { ".":    { "CurrencyDisplay": { "currencyType": "coins" } },
//                    "Icon": { "Image": { "sprite": "coin" }, "active": true },
//                    "Body": { "children": [ objects ] } },
//     "components": [ ... ], "children": [ ... ] }
// An override may also set tag, active, position, rotation, scale and (key by key) rect, and
// add components and children. Paths in a value resolve in the file that wrote it: a
// template's own values from the instance's root, a scene's overrides from the scene's roots.
// A data asset: { "type": "Name", "field": value, ... }.
// References to objects are '/'-separated paths of names from the scene's roots (or from a
// template's root); "." is the object that carries the component.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/asset.h"
#include "engine/prefab.h"
#include "engine/registry.h"
#include "engine/scene_object.h"

namespace engine {

class Scene;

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

class ContentLibrary {
public:
    explicit ContentLibrary(const Registry& registry) : registry_(registry) {}
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    /// Loads every scene, template and data asset under `root` and checks them all by
    /// building each scene and template once. Returns the errors (empty when all is well).
    std::vector<std::string> LoadFolder(const std::filesystem::path& root);

    /// Adds one item from text (tests build small content this way); errors are returned.
    std::vector<std::string> AddSceneText(std::string name, std::string_view json);
    std::vector<std::string> AddPrefabText(std::string name, std::string_view json);
    std::vector<std::string> AddAssetText(std::string name, std::string_view json);
    /// Builds every scene and template once without running them, reporting what fails.
    std::vector<std::string> Validate() const;

    const SceneDef* FindScene(std::string_view name) const;
    const PrefabDef* FindPrefab(std::string_view name) const;
    Prefab GetPrefab(std::string_view name) const;
    Asset* FindAsset(std::string_view name) const;
    template <class T>
    T* GetAsset(std::string_view name) const {
        return dynamic_cast<T*>(FindAsset(name));
    }
    std::vector<std::string> SceneNames() const;

    /// Names a resource kind can take ("sprite"); unset kinds accept any name.
    void SetResourceNames(const std::string& kind, std::vector<std::string> names);
    bool HasResource(const std::string& kind, std::string_view name) const;

    // Building objects from definitions (used by the scene manager and Instantiate).
    struct PendingFields {
        Component* component;
        const ComponentDef* def;
    };
    /// Built components whose fields are still to be set, and the template instances built.
    struct BuildList {
        std::vector<PendingFields> fields;
        std::unordered_set<const SceneObject*> instanceRoots;
        void Clear() {
            fields.clear();
            instanceRoots.clear();
        }
    };
    /// Creates one object (no children) with its components, fields not yet set.
    std::unique_ptr<SceneObject> BuildObject(const ObjectDef& def, Scene* scene,
                                             BuildList& pending) const;
    /// Creates an object and its whole subtree.
    std::unique_ptr<SceneObject> BuildTree(const ObjectDef& def, Scene* scene,
                                           BuildList& pending) const;
    /// Sets the fields of built components; references resolve through `findObject`, or from
    /// the template instance they were written in.
    void SetFields(const BuildList& pending, const std::string& file,
                   const std::function<SceneObject*(std::string_view)>& findObject,
                   std::vector<std::string>& errors) const;

private:
    struct PrefabSource {
        std::string file;
        ContentJson json;
        std::vector<std::string> errors;
        bool parsing = false;
        bool failed = false;
    };
    bool ParseObject(const ContentJson& j, ObjectDef& out, LoadContext& ctx);
    bool ParseInstance(const ContentJson& j, ObjectDef& out, LoadContext& ctx);
    void ApplyOverride(const ContentJson& j, ObjectDef& target, int roots, LoadContext& ctx);
    void ParseComponents(const ContentJson& list, std::vector<ComponentDef>& out,
                         LoadContext& ctx) const;
    void ParseChildren(const ContentJson& list, std::vector<ObjectDef>& out, LoadContext& ctx);
    bool SetFieldValue(ComponentDef& def, const std::string& name, const ContentJson& value,
                       int scope, LoadContext& ctx) const;
    const PrefabDef* EnsurePrefab(const std::string& name, LoadContext& ctx);
    void ParsePrefabs(std::vector<std::string>& errors);
    void ParseScene(std::string name, std::string file, const ContentJson& j,
                    std::vector<std::string>& errors);
    void ParsePrefab(std::string name, std::string file, const ContentJson& j,
                     std::vector<std::string>& errors);
    void CreateAsset(std::string name, std::string file, const ContentJson& j,
                     std::vector<std::string>& errors);
    void SetAssetFields(Asset& asset, const std::string& file, const ContentJson& j,
                        std::vector<std::string>& errors);
    void ValidateScene(const SceneDef& def, std::vector<std::string>& errors) const;
    void ValidatePrefab(const PrefabDef& def, std::vector<std::string>& errors) const;

    const Registry& registry_;
    std::map<std::string, std::unique_ptr<SceneDef>, std::less<>> scenes_;
    std::map<std::string, std::unique_ptr<PrefabDef>, std::less<>> prefabs_;
    std::map<std::string, PrefabSource, std::less<>> prefabSources_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
    std::map<std::string, std::vector<std::string>, std::less<>> resources_;
};

/// Parses JSON text; on failure, an error naming the file and the position.
std::optional<ContentJson> ParseContentJson(std::string_view text, const std::string& file,
                                            std::vector<std::string>& errors);

}  // namespace engine
