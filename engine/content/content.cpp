/*
 * Turns JSON into scene, template and data asset definitions, and builds objects from them in two
 * steps. Parsing keeps component fields as raw JSON with a scope; building creates the whole tree
 * first and SetFields reads the values afterwards, so a reference can reach an object that comes
 * later in the file. Template instances are expanded during parsing: the template's definition is
 * copied and the overrides are applied to the copy. Problems are collected as text through
 * LoadContext, whose path guards name the spot, and reading goes on with the next item.
 */
#include "engine/content/content.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/content/reflect.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "platform/json.h"

namespace engine {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Errors and paths

void LoadContext::Error(std::string_view message) {
    const std::string path = PathText();
    // The path is left out while no segment is pushed, which is the case for errors about a file
    // as a whole.
    errors_.push_back(path.empty() ? fmt::format("{}: {}", file_, message)
                                   : fmt::format("{}: {}: {}", file_, path, message));
}

std::string LoadContext::PathText() const {
    // Segments carry their own separators: "Canvas", "/Button", " > Image", ".sprite", "[0]".
    std::string text;
    // The segments "Canvas", "/", "Button", " > Image" and ".sprite" give "Canvas/Button >
    // Image.sprite". Nothing is put between them here, so whoever pushes a segment must include
    // its separator.
    for (const auto& segment : path_) text += segment;
    if (!text.empty() && text.front() == '.') text.erase(0, 1);
    return text;
}

std::optional<ContentJson> ParseContentJson(std::string_view text, const std::string& file,
                                            std::vector<std::string>& errors) {
    std::string why;
    size_t byte = 0;
    if (auto parsed = platform::ParseJson(text, platform::JsonLimits{}, &why, &byte)) return parsed;
    // The two kinds of failure are told apart by the start of the message alone. If ParseJson
    // worded its syntax errors differently, they would be reported here, without a line and
    // column.
    if (!why.starts_with("parse error")) {
        // Valid syntax the reader still refuses: a number too large to hold, or a text past
        // the depth, size or key limits.
        errors.push_back(fmt::format("{}: unreadable JSON: {}", file, why));
        return std::nullopt;
    }
    // Turn the byte offset into a line and column a person can find.
    const size_t offset = std::min<size_t>(byte, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    errors.push_back(
        fmt::format("{}: malformed JSON at line {}, column {}: {}", file, line, column, why));
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Value readers used by reflect.h

namespace detail {

// The phrases carry their own article because callers put them after "got" in a message. Strings
// and numbers are quoted with their value, lists and objects only by kind, which keeps a large
// value out of the error.
std::string KindOf(const ContentJson& j) {
    switch (j.type()) {
        case ContentJson::value_t::null:
            return "null";
        case ContentJson::value_t::boolean:
            return "a boolean";
        case ContentJson::value_t::string:
            return fmt::format("the string \"{}\"", j.get<std::string>());
        case ContentJson::value_t::array:
            return "a list";
        case ContentJson::value_t::object:
            return "an object";
        case ContentJson::value_t::number_integer:
        case ContentJson::value_t::number_unsigned:
        case ContentJson::value_t::number_float:
            return fmt::format("the number {}", j.dump());
        default:
            return "an unexpected value";
    }
}

// Checks the whole list before writing, so on failure `out` is untouched. On success only the
// first j.size() slots are written; with minCount below maxCount the caller must preset the rest,
// as ReadColor does for alpha.
bool ReadFloats(const ContentJson& j, float* out, int minCount, int maxCount, LoadContext& ctx) {
    const bool sized = j.is_array() && static_cast<int>(j.size()) >= minCount &&
                       static_cast<int>(j.size()) <= maxCount;
    // The range test is made on the double, before narrowing: 1e39 is a valid JSON number but lies
    // beyond the largest float, about 3.4e38, and is refused.
    const auto isFloat = [](const ContentJson& v) {
        return v.is_number() &&
               std::abs(v.template get<double>()) <= std::numeric_limits<float>::max();
    };
    // The size test comes first, so the elements are examined only when the value is a list of an
    // accepted length.
    if (!sized || !std::all_of(j.begin(), j.end(), isFloat)) {
        ctx.Error(minCount == maxCount
                      ? fmt::format("expected a list of {} numbers, got {}", minCount, KindOf(j))
                      : fmt::format("expected a list of {} to {} numbers, got {}", minCount,
                                    maxCount, KindOf(j)));
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) out[i] = j[i].get<float>();
    return true;
}

void ReadColor(Color& out, const ContentJson& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The length and every digit are checked before std::stoi runs, since it throws on text
        // without digits and would accept a sign or leading spaces.
        const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                         s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) return ctx.Error(fmt::format("\"{}\" is not a colour (#RRGGBB or #RRGGBBAA)", s));
        // Reads the two hex digits at `at`. "#FF8000" gives 255/255 = 1 for red, 128/255, about
        // 0.502, for green and 0 for blue; with only seven characters there is no alpha pair and
        // alpha is 1.
        auto channel = [&](size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    // Alpha is preset to 1 for the three-number form, which leaves v[3] unwritten. Numbers from a
    // list are taken as written, without clamping to 0..1.
    float v[4] = {1, 1, 1, 1};
    if (ReadFloats(j, v, 3, 4, ctx)) out = {v[0], v[1], v[2], v[3]};
}

// A null result has two meanings, told apart by isNull: the content says null, which is no error
// here, or the lookup failed and the error has already been reported. Callers for which null is
// not acceptable, such as ReadActions, must report that case themselves.
SceneObject* ReadObjectPath(const ContentJson& j, LoadContext& ctx, bool& isNull) {
    isNull = j.is_null();
    if (isNull) return nullptr;
    if (!j.is_string()) {
        ctx.Error("expected an object path, got " + KindOf(j));
        return nullptr;
    }
    const auto path = j.get<std::string>();
    // Calling an empty std::function throws, so the unset case, as in data assets, is turned into
    // a content error first.
    if (!ctx.findObject) {
        ctx.Error(fmt::format("cannot refer to the object \"{}\" from here", path));
        return nullptr;
    }
    // "." bypasses findObject: the lookup starts at an instance root or at the top of the file,
    // while "." means the object whose component is being set.
    SceneObject* object = path == "." ? ctx.self : ctx.findObject(path);
    if (!object) ctx.Error(fmt::format("no object at path \"{}\"", path));
    return object;
}

// Finds an asset as soon as CreateAsset has stored it, even if its fields are not set yet. That is
// what lets data assets refer to one another in any order. As in ReadObjectPath, isNull separates
// an authored null from a failed lookup.
Asset* ReadAssetName(const ContentJson& j, LoadContext& ctx, bool& isNull) {
    isNull = j.is_null();
    if (isNull) return nullptr;
    if (!j.is_string()) {
        ctx.Error("expected a data asset name, got " + KindOf(j));
        return nullptr;
    }
    const auto name = j.get<std::string>();
    Asset* asset = ctx.Content() ? ctx.Content()->FindAsset(name) : nullptr;
    if (!asset) ctx.Error(fmt::format("no data asset named \"{}\" in assets/tables", name));
    return asset;
}

void ReadPrefab(Prefab& out, const ContentJson& j, LoadContext& ctx) {
    // Null clears the reference, while the error cases below leave `out` as it was.
    if (j.is_null()) {
        out = Prefab();
        return;
    }
    if (!j.is_string()) return ctx.Error("expected a template name, got " + KindOf(j));
    const auto name = j.get<std::string>();
    Prefab prefab = ctx.Content() ? ctx.Content()->GetPrefab(name) : Prefab();
    if (!prefab) return ctx.Error(fmt::format("no template named \"{}\" in assets/prefabs", name));
    out = prefab;
}

// Binds each listed call to a component that already exists, so the whole object tree with its
// components must be built before this runs. A bad entry is reported and skipped and the others
// are kept; only a value that is not a list leaves `out` unchanged.
void ReadActions(ActionList& out, const ContentJson& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a list of calls, got " + KindOf(j));
    ActionList list;
    for (size_t i = 0; i < j.size(); ++i) {
        auto guard = ctx.Push(fmt::format("[{}]", i));
        const ContentJson& a = j[i];
        if (!a.is_object() || !a.contains("target") || !a.contains("call")) {
            ctx.Error(R"(expected { "target": "path", "call": "Type.Method", "arg": value })");
            continue;
        }
        for (const auto& [key, value] : a.items()) {
            // An unknown key is reported but does not drop the entry, so its other mistakes show
            // up in the same run.
            if (key != "target" && key != "call" && key != "arg") {
                auto keyGuard = ctx.Push("." + key);
                ctx.Error("unknown key");
            }
        }
        bool isNull = false;
        SceneObject* target = nullptr;
        {
            // This guard has its own block so that it is popped before ".call" is pushed;
            // otherwise errors about the call would read ".target.call".
            auto g = ctx.Push(".target");
            target = ReadObjectPath(a["target"], ctx, isNull);
            if (isNull) ctx.Error("a call needs a target");
        }
        // Lives to the end of the iteration, so errors about the type, the method, the component
        // and the argument are all reported under ".call".
        auto g = ctx.Push(".call");
        // A call that is not a string becomes empty text, which has no dot and is rejected by the
        // form check below.
        const std::string call = a["call"].is_string() ? a["call"].get<std::string>() : "";
        const auto dot = call.find('.');
        if (dot == std::string::npos) {
            ctx.Error(fmt::format("\"{}\" is not of the form Type.Method", call));
            continue;
        }
        const std::string typeName = call.substr(0, dot), methodName = call.substr(dot + 1);
        const TypeInfo* type = ctx.GetRegistry().Find(typeName);
        if (!type || type->kind != TypeKind::Component) {
            ctx.Error(fmt::format("unknown component type \"{}\"", typeName));
            continue;
        }
        const MethodInfo* method = type->FindMethod(methodName);
        if (!method) {
            ctx.Error(fmt::format("{} has no bindable method \"{}\"", typeName, methodName));
            continue;
        }
        // The target's own error was reported above. Giving up only here lets a wrong type or
        // method in the same entry be reported too.
        if (!target) continue;
        Component* component = nullptr;
        // With several matching components on the target, the first in component order takes the
        // call; content has no way here to name a later one.
        for (const auto& c : target->Components()) {
            if (type->isInstance(*c)) {
                component = c.get();
                break;
            }
        }
        if (!component) {
            ctx.Error(fmt::format("object \"{}\" has no {}", target->Path(), typeName));
            continue;
        }
        // A null `arg` tells bind that the entry gave no argument, which differs from an argument
        // written as JSON null.
        const ContentJson* arg = a.contains("arg") ? &a["arg"] : nullptr;
        auto bound = method->bind(arg, ctx);
        if (!bound) continue;
        list.Add(Ref<Component>(component), std::move(bound),
                 fmt::format("{}: {}", target->Path(), call));
    }
    out = std::move(list);
}

// Fills a registered type through an untyped pointer: `out` must point to an object of exactly the
// type `type` names, because nothing here can check it. Fields absent from the JSON keep the
// values they had.
void ReadRecord(void* out, std::type_index type, const char* cppName, const ContentJson& j,
                LoadContext& ctx) {
    const TypeInfo* info = ctx.GetRegistry().Find(type);
    if (!info) return ctx.Error(fmt::format("the type {} is not registered for content", cppName));
    if (!j.is_object())
        return ctx.Error(fmt::format("expected a {} object, got {}", info->name, KindOf(j)));
    for (const auto& [key, value] : j.items()) {
        auto guard = ctx.Push("." + key);
        const FieldInfo* field = info->FindField(key);
        if (!field) {
            ctx.Error(fmt::format("{} has no field \"{}\"", info->name, key));
            continue;
        }
        field->set(out, value, ctx);
    }
}

std::string TypeNameOf(const Registry& registry, std::type_index type, const char* fallback) {
    const TypeInfo* info = registry.Find(type);
    return info ? info->name : fallback;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Parsing definitions

struct ContentLibrary::PrefabSource {
    PrefabSource(std::string f, ContentJson j) : file(std::move(f)), json(std::move(j)) {}
    std::string file;
    ContentJson json;
    std::vector<std::string> errors;
    bool parsing = false;
    bool failed = false;
};

ContentLibrary::ContentLibrary(const Registry& registry) : registry_(registry) {}
ContentLibrary::~ContentLibrary() = default;

namespace {

// The keys of a plain object. "template" is absent because ParseObject hands any object that has
// it to ParseInstance before checking these.
const std::vector<std::string> kObjectKeys = {"name",  "tag",  "active",     "position", "rotation",
                                              "scale", "rect", "components", "children"};
// An instance of a template: its own name and placement, additions, and overrides by path.
const std::vector<std::string> kInstanceKeys = {"template",   "name",     "tag",      "active",
                                                "position",   "rotation", "scale",    "rect",
                                                "components", "children", "overrides"};
// What an override may change on an object of the template, besides its components' fields.
const std::vector<std::string> kOverrideKeys = {"tag",   "active", "position",   "rotation",
                                                "scale", "rect",   "components", "children"};

bool Listed(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

template <class T>
void ReadIf(const ContentJson& j, const char* key, T& out, LoadContext& ctx) {
    // An absent key leaves `out` alone, so a new object keeps its default and an override keeps
    // the template's value.
    if (!j.contains(key)) return;
    auto guard = ctx.Push(std::string(".") + key);
    ReadValue(out, j[key], ctx);
}

// Reads the keys given over `rect`, so an override changes only what it names.
void ReadRect(const ContentJson& r, RectLayout& rect, LoadContext& ctx) {
    auto guard = ctx.Push(".rect");
    if (!r.is_object()) return ctx.Error("expected an object, got " + detail::KindOf(r));
    for (const auto& [key, value] : r.items()) {
        auto g = ctx.Push("." + key);
        if (key == "anchor")
            ReadValue(rect.anchor, value, ctx);
        else if (key == "pivot")
            ReadValue(rect.pivot, value, ctx);
        else if (key == "size")
            ReadValue(rect.size, value, ctx);
        else if (key == "offset")
            ReadValue(rect.offset, value, ctx);
        else if (key == "stretch")
            ReadValue(rect.stretch, value, ctx);
        else
            ctx.Error("unknown rect key");
    }
}

// The keys an object and an override share.
void ReadPlacement(const ContentJson& j, ObjectDef& out, LoadContext& ctx) {
    // Neither the name nor the components are read here: ParseObject and ParseInstance treat the
    // name differently, and an override cannot rename its target.
    ReadIf(j, "tag", out.tag, ctx);
    ReadIf(j, "active", out.active, ctx);
    ReadIf(j, "position", out.position, ctx);
    ReadIf(j, "rotation", out.rotation, ctx);
    ReadIf(j, "scale", out.scale, ctx);
    if (j.contains("rect")) {
        // Starts from the rect already there, so an override of { "offset": [40, -40] } keeps the
        // template's anchor, pivot and size. An object without a rect starts from the defaults.
        RectLayout rect = out.rect.value_or(RectLayout{});
        ReadRect(j["rect"], rect, ctx);
        out.rect = rect;
    }
}

// A value written in one file resolves its object paths from that file's top: when a
// subtree moves under a new template instance, its values that looked past all the
// instances inside it now look past that one too.
void ShiftScopes(ObjectDef& def, int rootsOnChain) {
    // Counts the instance roots from the top of the moved subtree down to this object, itself
    // included. The parameter is passed by value, so siblings do not affect each other's count.
    if (def.templateRoot) ++rootsOnChain;
    for (auto& c : def.components) {
        for (auto& f : c.fields) {
            // Scopes below the count end at an instance inside the subtree, which moves along with
            // it, and stay. With one instance on the chain, scope 0 still means that instance,
            // while scope 1, which looked past it, becomes 2.
            if (f.scope >= rootsOnChain) ++f.scope;
        }
    }
    for (auto& child : def.children) ShiftScopes(child, rootsOnChain);
}

void CountFlat(const ObjectDef& def, int parent,
               std::vector<std::pair<const ObjectDef*, int>>& flat) {
    // The index is taken before the children are added, giving pre-order: a root A with children B
    // and C, where B holds D, becomes (A, -1), (B, 0), (D, 1), (C, 0). A parent thus comes before
    // its children.
    const int index = static_cast<int>(flat.size());
    flat.emplace_back(&def, parent);
    for (const auto& child : def.children) CountFlat(child, index, flat);
}

}  // namespace

// Checks types and field names now but leaves the values as JSON, since references cannot be
// resolved until objects exist. A wrong value therefore shows up only when SetFields runs. Entries
// with an unknown type are dropped and the rest are kept.
void ContentLibrary::ParseComponents(const ContentJson& list, std::vector<ComponentDef>& out,
                                     LoadContext& ctx) const {
    if (!list.is_array()) {
        auto guard = ctx.Push(".components");
        return ctx.Error("expected a list of components");
    }
    for (const auto& c : list) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            auto guard = ctx.Push(".components");
            ctx.Error(R"(a component needs a "type")");
            continue;
        }
        const std::string typeName = c["type"].get<std::string>();
        auto guard = ctx.Push(" > " + typeName);
        const TypeInfo* type = registry_.Find(typeName);
        if (!type || type->kind != TypeKind::Component) {
            ctx.Error(fmt::format("unknown component type \"{}\"", typeName));
            continue;
        }
        ComponentDef def;
        def.type = type;
        for (const auto& [key, value] : c.items()) {
            // "type" and "enabled" are taken by the format itself, so a registered field with
            // either name could not be set from content.
            if (key == "type") continue;
            auto g = ctx.Push("." + key);
            if (key == "enabled") {
                ReadValue(def.enabled, value, ctx);
            } else if (!SetFieldValue(def, key, value, 0, ctx)) {
                ctx.Error(fmt::format("{} has no field \"{}\"", typeName, key));
            }
        }
        out.push_back(std::move(def));
    }
}

bool ContentLibrary::SetFieldValue(ComponentDef& def, const std::string& name,
                                   const ContentJson& value, int scope, LoadContext&) const {
    const FieldInfo* field = def.type->FindField(name);
    if (!field) return false;
    // Keeps one entry for each field, so an override replaces the template's value instead of
    // running the setter twice. The scope must change with the value: the new one was written in
    // another file and its paths start elsewhere.
    for (auto& f : def.fields) {
        if (f.field == field) {
            f.value = value;
            f.scope = scope;
            return true;
        }
    }
    def.fields.push_back({field, value, scope});
    return true;
}

void ContentLibrary::ParseChildren(const ContentJson& list, std::vector<ObjectDef>& out,
                                   LoadContext& ctx) {
    if (!list.is_array()) {
        auto guard = ctx.Push(".children");
        return ctx.Error("expected a list of objects");
    }
    for (const auto& child : list) {
        ObjectDef childDef;
        // Only the slash is pushed here; ParseObject or ParseInstance adds the name once it is
        // known, so a nameless child is still reported under its parent.
        auto guard = ctx.Push("/");
        if (ParseObject(child, childDef, ctx)) out.push_back(std::move(childDef));
    }
}

// Returns false only when the object itself is unusable, and the caller then leaves it out.
// Mistakes in its keys, components or children are reported, but the object is kept.
bool ContentLibrary::ParseObject(const ContentJson& j, ObjectDef& out, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object, got " + detail::KindOf(j));
        return false;
    }
    if (j.contains("template")) return ParseInstance(j, out, ctx);
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        ctx.Error("an object needs a non-empty \"name\"");
        return false;
    }
    out.name = j["name"].get<std::string>();
    auto objectGuard = ctx.Push(out.name);
    for (const auto& [key, value] : j.items()) {
        if (!Listed(kObjectKeys, key)) {
            auto guard = ctx.Push("." + key);
            ctx.Error("unknown object key");
        }
    }
    ReadPlacement(j, out, ctx);
    if (j.contains("components")) ParseComponents(j["components"], out.components, ctx);
    if (j.contains("children")) ParseChildren(j["children"], out.children, ctx);
    return true;
}

// Expands an instance in a fixed order: copy the template's root, set the name, apply the
// instance's own keys, then the overrides by path. Overrides come last, so "active" under "." wins
// over "active" on the instance, and a path may also reach children the instance has just added.
bool ContentLibrary::ParseInstance(const ContentJson& j, ObjectDef& out, LoadContext& ctx) {
    if (!j["template"].is_string()) {
        auto guard = ctx.Push(".template");
        ctx.Error("expected a template name, got " + detail::KindOf(j["template"]));
        return false;
    }
    const std::string name = j["template"].get<std::string>();
    const bool named =
        j.contains("name") && j["name"].is_string() && !j["name"].get<std::string>().empty();
    // Errors are shown under the instance's name or, lacking one, the template's file name. The
    // object itself then keeps the name of the template's root.
    auto objectGuard = ctx.Push(named ? j["name"].get<std::string>() : name);
    if (j.contains("name") && !named) {
        auto guard = ctx.Push(".name");
        ctx.Error("an object needs a non-empty \"name\"");
    }
    const PrefabDef* prefab = EnsurePrefab(name, ctx);
    // EnsurePrefab has already recorded the reason, either here or among the template's own
    // errors.
    if (!prefab) return false;
    // A deep copy: overrides change this instance and leave the shared template as it is.
    out = prefab->root;
    out.templateRoot = true;
    ShiftScopes(out, 0);
    if (named) out.name = j["name"].get<std::string>();
    for (const auto& [key, value] : j.items()) {
        if (!Listed(kInstanceKeys, key)) {
            auto guard = ctx.Push("." + key);
            ctx.Error("unknown key of a template instance");
        }
    }
    ApplyOverride(j, out, 1, ctx);
    if (!j.contains("overrides")) return true;
    const ContentJson& overrides = j["overrides"];
    auto guard = ctx.Push(".overrides");
    if (!overrides.is_object()) {
        ctx.Error(R"(expected { "path/in/template": { "Type": { "field": value } } })");
        return true;
    }
    for (const auto& [path, body] : overrides.items()) {
        auto pathGuard = ctx.Push("[\"" + path + "\"]");
        // The template's object at `path`, and the instances inside the template on the way.
        ObjectDef* target = &out;
        // Starts at 1 for the instance being expanded and grows with each nested instance root on
        // the path. If "Panel" is itself an instance, an override of "Panel/Icon" gets roots = 2,
        // and its paths look past both to reach the file that wrote it.
        int roots = 1;
        // "." becomes an empty remainder, so the walk below does not run and the target stays the
        // instance's root.
        std::string_view rest = path == "." ? std::string_view() : std::string_view(path);
        while (target && !rest.empty()) {
            const auto slash = rest.find('/');
            // For "Panel/Icon" the first part is "Panel" and "Icon" remains. In the last step
            // `slash` is npos, for which substr yields the whole rest.
            const std::string_view part = rest.substr(0, slash);
            ObjectDef* next = nullptr;
            for (auto& child : target->children) {
                // The first child with the name is taken, so a later sibling of the same name
                // cannot be overridden by path.
                if (child.name == part) {
                    next = &child;
                    break;
                }
            }
            target = next;
            if (target && target->templateRoot) ++roots;
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        if (!target) {
            ctx.Error(fmt::format("the template \"{}\" has no object at this path", name));
            continue;
        }
        if (!body.is_object()) {
            ctx.Error("expected an object of changes, got " + detail::KindOf(body));
            continue;
        }
        // Runs before the component keys are handled, so components added by this same override
        // can be configured by their type name below.
        ApplyOverride(body, *target, roots, ctx);
        for (const auto& [key, value] : body.items()) {
            // A key that is not one of the shared object keys is read as a component type. "name"
            // is not among them, so trying to rename an object here ends in the error below.
            if (Listed(kOverrideKeys, key)) continue;
            auto keyGuard = ctx.Push(" > " + key);
            auto it =
                std::find_if(target->components.begin(), target->components.end(),
                             [&type = key](const ComponentDef& c) { return c.type->name == type; });
            if (it == target->components.end()) {
                // Asking the registry separates a known type that this object lacks from a
                // misspelt key.
                ctx.Error(registry_.Find(key) ? fmt::format("the template's object has no {}", key)
                                              : "neither an object key nor a component type");
                continue;
            }
            if (!value.is_object()) {
                ctx.Error(R"(expected { "field": value })");
                continue;
            }
            for (const auto& [field, fieldValue] : value.items()) {
                auto fieldGuard = ctx.Push("." + field);
                if (field == "enabled") {
                    ReadValue(it->enabled, fieldValue, ctx);
                } else if (!SetFieldValue(*it, field, fieldValue, roots, ctx)) {
                    ctx.Error(fmt::format("{} has no field \"{}\"", key, field));
                }
            }
        }
    }
    return true;
}

void ContentLibrary::ApplyOverride(const ContentJson& j, ObjectDef& target, int roots,
                                   LoadContext& ctx) {
    ReadPlacement(j, target, ctx);
    // What is added here was written in this file: its paths look past `roots` instances.
    if (j.contains("components")) {
        // Parsed into a list of their own so that only the new components get the scope `roots`;
        // the template's components already in the target keep theirs.
        std::vector<ComponentDef> added;
        ParseComponents(j["components"], added, ctx);
        for (auto& c : added) {
            for (auto& f : c.fields) f.scope = roots;
            target.components.push_back(std::move(c));
        }
    }
    if (j.contains("children")) {
        std::vector<ObjectDef> added;
        ParseChildren(j["children"], added, ctx);
        for (auto& child : added) {
            // A child parsed on its own has scopes that know nothing of the instances around its
            // new place, so it is shifted once for each. With roots = 2, a plain child's fields go
            // from 0 to 1 to 2; if the child is itself an instance, its template's own values stay
            // at 0.
            for (int i = 0; i < roots; ++i) ShiftScopes(child, 0);
            target.children.push_back(std::move(child));
        }
    }
}

// Returns the parsed template, parsing it first if needed, which can recurse through ParsePrefab,
// ParseObject and ParseInstance back to here. On a null result the error is already recorded. The
// pointer stays good while other templates are added, because each definition is held by its own
// unique_ptr.
const PrefabDef* ContentLibrary::EnsurePrefab(const std::string& name, LoadContext& ctx) {
    if (const PrefabDef* def = FindPrefab(name)) return def;
    auto source = prefabSources_.find(name);
    if (source == prefabSources_.end()) {
        ctx.Error(fmt::format("no template named \"{}\" in assets/prefabs", name));
        return nullptr;
    }
    if (source->second->failed) {
        ctx.Error(
            fmt::format("the template \"{}\" cannot be used: it has errors of its own", name));
        return nullptr;
    }
    // Not yet stored but already being parsed means the chain of instances has come back to this
    // template. Without this check the expansion would recurse without end.
    if (source->second->parsing) {
        ctx.Error(fmt::format("the template \"{}\" contains itself", name));
        return nullptr;
    }
    source->second->parsing = true;
    // Errors go to the template's own list, with its own file name, because they belong there and
    // not to the file that asked for it.
    ParsePrefab(name, source->second->file, source->second->json, source->second->errors);
    source->second->parsing = false;
    source->second->failed = !FindPrefab(name);
    return FindPrefab(name);
}

void ContentLibrary::ParseScene(std::string name, std::string file, const ContentJson& j,
                                std::vector<std::string>& errors) {
    LoadContext ctx(registry_, this, file, errors);
    auto def = std::make_unique<SceneDef>();
    def->name = name;
    def->file = file;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        ctx.Error(R"(a scene is { "objects": [ ... ] })");
        return;
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "objects") {
            auto guard = ctx.Push(key);
            ctx.Error("unknown scene key");
        }
    }
    // An object that cannot be used is left out, and the scene is stored with the others.
    for (const auto& o : j["objects"]) {
        ObjectDef object;
        if (ParseObject(o, object, ctx)) def->roots.push_back(std::move(object));
    }
    // `flat` holds pointers into `roots`, so it is filled only when that vector has stopped
    // growing; a later push_back could leave them dangling.
    for (const auto& root : def->roots) CountFlat(root, -1, def->flat);
    scenes_[name] = std::move(def);
}

void ContentLibrary::ParsePrefab(std::string name, std::string file, const ContentJson& j,
                                 std::vector<std::string>& errors) {
    LoadContext ctx(registry_, this, file, errors);
    auto def = std::make_unique<PrefabDef>();
    def->name = name;
    def->file = file;
    // Only an unusable root keeps the template out. A template that holds a child instance of
    // itself loses that child, with an error, and is still stored.
    if (ParseObject(j, def->root, ctx)) prefabs_[name] = std::move(def);
}

void ContentLibrary::ParsePrefabs(std::vector<std::string>& errors) {
    // Parsed on first use, so a template may hold instances of templates named after it.
    for (auto& [name, source] : prefabSources_) {
        // Already parsed because a template earlier in the order contains an instance of it.
        if (FindPrefab(name)) continue;
        source->parsing = true;
        ParsePrefab(name, source->file, source->json, errors);
        source->parsing = false;
        source->failed = !FindPrefab(name);
    }
    // Gathers the errors of templates that were parsed on demand. Clearing the lists keeps a later
    // call, such as one from AddPrefabText, from reporting them again.
    for (auto& [name, source] : prefabSources_) {
        errors.insert(errors.end(), source->errors.begin(), source->errors.end());
        source->errors.clear();
    }
}

// Creates the asset with its default field values and stores it under its name. The fields wait
// for SetAssetFields, because they may name assets that have not been created yet.
void ContentLibrary::CreateAsset(std::string name, std::string file, const ContentJson& j,
                                 std::vector<std::string>& errors) {
    LoadContext ctx(registry_, this, file, errors);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx.Error(R"(a data asset is { "type": "TypeName", ...fields })");
        return;
    }
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = registry_.Find(typeName);
    if (!type || type->kind != TypeKind::Asset) {
        auto guard = ctx.Push("type");
        ctx.Error(fmt::format("unknown data asset type \"{}\"", typeName));
        return;
    }
    auto asset = type->createAsset();
    asset->assetName_ = name;
    assets_[name] = std::move(asset);
}

void ContentLibrary::SetAssetFields(Asset& asset, const std::string& file, const ContentJson& j,
                                    std::vector<std::string>& errors) {
    LoadContext ctx(registry_, this, file, errors);
    // typeid on a reference to a polymorphic object gives the derived type. No null check follows,
    // as the asset was made by a registered type in CreateAsset, so createAsset must return
    // exactly the type it is registered for.
    const TypeInfo* type = registry_.Find(typeid(asset));
    for (const auto& [key, value] : j.items()) {
        if (key == "type") continue;
        auto guard = ctx.Push(key);
        const FieldInfo* field = type->FindField(key);
        if (!field) {
            ctx.Error(fmt::format("{} has no field \"{}\"", type->name, key));
            continue;
        }
        field->set(&asset, value, ctx);
    }
    // Runs even when some fields were rejected. During LoadFolder, assets later in name order have
    // no fields set at this point, so an OnLoaded must not depend on the contents of other assets.
    asset.OnLoaded();
}

// ---------------------------------------------------------------------------------------
// Loading

namespace {

struct FileEntry {
    std::string name;
    std::string file;
    std::string text;
};

std::vector<FileEntry> ReadFolder(const fs::path& root, const char* sub,
                                  std::vector<std::string>& errors) {
    std::vector<FileEntry> entries;
    const fs::path folder = root / sub;
    std::error_code ec;
    // A missing subfolder is no error: a game may have no tables, for example. Only the content
    // root itself is required, which LoadFolder checks.
    if (!fs::is_directory(folder, ec)) return entries;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A short path for messages that starts at the content folder's own name, such as
        // "assets/tables/items.json", wherever that folder lies on disk.
        const std::string file = (fs::path(root.filename()) / sub / e.path().filename()).string();
        // Catches files that could not be opened. An empty file passes and is then reported by the
        // JSON parser.
        if (!in) {
            errors.push_back(fmt::format("{}: cannot be read", file));
            continue;
        }
        entries.push_back({e.path().stem().string(), file, std::move(text).str()});
    }
    // The order of a directory iterator is unspecified; sorting makes the load order and the order
    // of the errors the same on every machine.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

std::vector<std::string> ContentLibrary::LoadFolder(const fs::path& root) {
    std::vector<std::string> errors;
    if (!fs::is_directory(root)) {
        errors.push_back(fmt::format("{}: the content folder does not exist", root.string()));
        return errors;
    }
    // Assets first, as instances, so that every reference by name can be resolved; then their
    // fields; templates and scenes are parsed next and checked by building each once.
    std::vector<std::pair<FileEntry, ContentJson>> assets;
    for (auto& e : ReadFolder(root, "tables", errors)) {
        if (auto j = ParseContentJson(e.text, e.file, errors)) {
            CreateAsset(e.name, e.file, *j, errors);
            // The entry and its JSON are kept for the second pass. This must follow CreateAsset,
            // which still uses what is moved away here.
            assets.emplace_back(std::move(e), std::move(*j));
        }
    }
    for (auto& e : ReadFolder(root, "prefabs", errors)) {
        if (auto j = ParseContentJson(e.text, e.file, errors))
            prefabSources_[e.name] = std::make_unique<PrefabSource>(e.file, std::move(*j));
    }
    // Must come before the asset fields, which may name templates, and before the scenes: errors
    // of a template parsed on demand are collected only by ParsePrefabs.
    ParsePrefabs(errors);
    for (auto& [e, j] : assets) {
        // The lookup can fail when CreateAsset rejected the file, which has already been reported.
        if (auto it = assets_.find(e.name); it != assets_.end())
            SetAssetFields(*it->second, e.file, j, errors);
    }
    for (auto& e : ReadFolder(root, "scenes", errors)) {
        if (auto j = ParseContentJson(e.text, e.file, errors))
            ParseScene(e.name, e.file, *j, errors);
    }
    // Runs even after errors, over whatever could be parsed, so one start shows as many problems
    // as possible.
    auto validation = Validate();
    errors.insert(errors.end(), validation.begin(), validation.end());
    return errors;
}

std::vector<std::string> ContentLibrary::AddSceneText(std::string name, std::string_view json) {
    std::vector<std::string> errors;
    const std::string file = "scenes/" + name + ".json";
    if (auto j = ParseContentJson(json, file, errors)) ParseScene(name, file, *j, errors);
    // Building is tried only for a scene that parsed without errors, which avoids follow-on
    // messages. The scene stays in the library either way.
    if (errors.empty()) {
        if (const SceneDef* def = FindScene(name)) ValidateScene(*def, errors);
    }
    return errors;
}

std::vector<std::string> ContentLibrary::AddPrefabText(std::string name, std::string_view json) {
    std::vector<std::string> errors;
    const std::string file = "prefabs/" + name + ".json";
    if (auto j = ParseContentJson(json, file, errors)) {
        // ParsePrefabs skips names that already have a definition, so the old one must go for the
        // new text to be read. Templates and scenes that expanded the old version hold copies and
        // do not change.
        prefabs_.erase(name);
        prefabSources_[name] = std::make_unique<PrefabSource>(file, std::move(*j));
        ParsePrefabs(errors);
    }
    if (errors.empty()) {
        if (const PrefabDef* def = FindPrefab(name)) ValidatePrefab(*def, errors);
    }
    return errors;
}

std::vector<std::string> ContentLibrary::AddAssetText(std::string name, std::string_view json) {
    std::vector<std::string> errors;
    const std::string file = "tables/" + name + ".json";
    if (auto j = ParseContentJson(json, file, errors)) {
        CreateAsset(name, file, *j, errors);
        // The error check matters when the name was used before: if CreateAsset rejects the new
        // text, the lookup would find the earlier asset and fill it. The fields are set at once,
        // so other assets they name must have been added already.
        if (auto it = assets_.find(name); it != assets_.end() && errors.empty())
            SetAssetFields(*it->second, file, *j, errors);
    }
    return errors;
}

// ---------------------------------------------------------------------------------------
// Building objects

std::unique_ptr<SceneObject> ContentLibrary::BuildObject(const ObjectDef& def, Scene* scene,
                                                         BuildList& pending) const {
    auto object = std::make_unique<SceneObject>(def.name, scene);
    object->SetTag(def.tag);
    object->activeSelf_ = def.active;
    Transform& t = object->GetTransform();
    t.SetLocalPosition(def.position);
    // Content gives Euler angles in degrees while glm takes radians, so 90 around y becomes about
    // 1.571.
    t.SetLocalRotation(glm::quat(glm::radians(def.rotation)));
    t.SetLocalScale(def.scale);
    if (def.rect) object->SetRect(*def.rect);
    for (const auto& c : def.components) {
        auto component = c.type->createComponent();
        component->enabled_ = c.enabled;
        // The plain pointer is taken before ownership passes to the object, because the pending
        // list still needs it.
        Component* raw = component.get();
        object->Attach(std::move(component));
        // Points into the definition instead of copying it, so the definition must stay alive and
        // unchanged until SetFields has run.
        pending.fields.push_back({raw, &c});
    }
    if (def.templateRoot) pending.instanceRoots.insert(object.get());
    return object;
}

std::unique_ptr<SceneObject> ContentLibrary::BuildTree(const ObjectDef& def, Scene* scene,
                                                       BuildList& pending) const {
    auto object = BuildObject(def, scene, pending);
    // Components are queued in pre-order, a parent's before its children's, and SetFields sets
    // them in that order.
    for (const auto& child : def.children) object->AddChild(BuildTree(child, scene, pending));
    return object;
}

// Second step of building: reads the stored JSON into the components. Every object must be built
// and joined to its parent first, since paths are looked up and instance roots found through the
// tree. A value that fails is reported and the remaining ones are still set.
void ContentLibrary::SetFields(const BuildList& pending, const std::string& file,
                               const std::function<SceneObject*(std::string_view)>& findObject,
                               std::vector<std::string>& errors) const {
    LoadContext ctx(registry_, this, file, errors);
    std::vector<SceneObject*> roots;  // instance roots from the object up: scope 0, 1, ...
    for (const auto& p : pending.fields) {
        SceneObject& object = p.component->GetObject();
        ctx.self = &object;
        roots.clear();
        if (!pending.instanceRoots.empty()) {
            // Starts at the object itself, because an instance's root lies inside its own
            // instance. An object in instance P, which stands in instance T, gets the list P, T.
            for (SceneObject* o = &object; o; o = o->Parent()) {
                if (pending.instanceRoots.contains(o)) roots.push_back(o);
            }
        }
        auto objectGuard = ctx.Push(object.Path());
        auto typeGuard = ctx.Push(" > " + p.def->type->name);
        for (const auto& f : p.def->fields) {
            auto guard = ctx.Push("." + f.field->name);
            // A value written inside a template finds paths from that template's instance.
            if (f.scope < static_cast<int>(roots.size())) {
                // With the roots P, T, scope 0 looks from P and scope 1 from T; scope 2 is past
                // the end and uses the caller's lookup from the top of the file.
                SceneObject* base = roots[static_cast<size_t>(f.scope)];
                ctx.findObject = [base](std::string_view path) { return base->Find(path); };
            } else {
                // Must be assigned for each field: the previous one may have left a lookup bound
                // to an instance.
                ctx.findObject = findObject;
            }
            f.field->set(p.component, f.value, ctx);
        }
    }
}

std::vector<std::string> ContentLibrary::Validate() const {
    std::vector<std::string> errors;
    for (const auto& [name, def] : prefabs_) ValidatePrefab(*def, errors);
    for (const auto& [name, def] : scenes_) ValidateScene(*def, errors);
    return errors;
}

void ContentLibrary::ValidateScene(const SceneDef& def, std::vector<std::string>& errors) const {
    // Built into a scene that never goes live: constructors and field setters run, nothing else.
    Scene scratch(def.name);
    BuildList pending;
    // All roots are added before any field is set, so a component under the first root can refer
    // to an object under the last.
    for (const auto& root : def.roots) scratch.AddRoot(BuildTree(root, &scratch, pending));
    SetFields(
        pending, def.file, [&](std::string_view path) { return scratch.Find(path); }, errors);
}

// Differs from ValidateScene in where paths start: at the template's root, not at a scene's top,
// so they do not include the root's own name.
void ContentLibrary::ValidatePrefab(const PrefabDef& def, std::vector<std::string>& errors) const {
    Scene scratch("template " + def.name);
    BuildList pending;
    SceneObject* root = scratch.AddRoot(BuildTree(def.root, &scratch, pending));
    SetFields(
        pending, def.file, [&](std::string_view path) { return root->Find(path); }, errors);
}

const SceneDef* ContentLibrary::FindScene(std::string_view name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

// Returns null for a template whose root could not be parsed as well as for an unknown name;
// EnsurePrefab relies on this to detect failure.
const PrefabDef* ContentLibrary::FindPrefab(std::string_view name) const {
    auto it = prefabs_.find(name);
    return it == prefabs_.end() ? nullptr : it->second.get();
}

Prefab ContentLibrary::GetPrefab(std::string_view name) const {
    const PrefabDef* def = FindPrefab(name);
    // The handle is given the address of the stored definition, not a copy, so the entry must
    // outlive its use. An unknown name gives an empty Prefab, which ReadPrefab tests for.
    return def ? Prefab(def->name, &def->root) : Prefab();
}

Asset* ContentLibrary::FindAsset(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ContentLibrary::SceneNames() const {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (const auto& [name, def] : scenes_) names.push_back(name);
    return names;
}

// Replaces any earlier list for the kind. Names are compared when a value is read, so the list has
// to be set before the content that uses it is loaded.
void ContentLibrary::SetResourceNames(const std::string& kind, std::vector<std::string> names) {
    resources_[kind] = std::move(names);
}

bool ContentLibrary::HasResource(const std::string& kind, std::string_view name) const {
    auto it = resources_.find(kind);
    // A kind that was not set accepts any name, while a kind set to an empty list accepts none.
    if (it == resources_.end()) return true;
    return std::find(it->second.begin(), it->second.end(), name) != it->second.end();
}

}  // namespace engine
