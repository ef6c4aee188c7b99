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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/prefab.h"
#include "engine/content/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

class Scene;

struct ObjectDef;
struct SceneDef;
struct PrefabDef;
struct ComponentDef;
class LoadContext;

class ContentLibrary {
public:
    explicit ContentLibrary(const Registry& registry);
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
    struct PrefabSource;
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
    std::map<std::string, std::unique_ptr<PrefabSource>, std::less<>> prefabSources_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
    std::map<std::string, std::vector<std::string>, std::less<>> resources_;
};

}  // namespace engine
