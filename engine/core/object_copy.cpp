/*
 * Copies a scene object with its components and child tree in two passes. The first builds the new
 * objects and components and records each original beside its copy in a map. The second runs each
 * registered field's copy function with that complete map. What cannot be copied is reported as
 * text in the caller's list, and the rest of the copy goes on.
 */
#include "engine/internal/object_copy.h"

#include <fmt/format.h>

#include "engine/content/registry.h"
#include "engine/core/component.h"

namespace engine {
namespace {

// A component pair waiting for the field pass. The pointers own nothing, so both trees must stay
// in place until that pass ends.
struct CopiedComponent {
    const Component* from;
    Component* to;
    const TypeInfo* type;
};

std::unique_ptr<SceneObject> CopyShape(const Registry& registry, const SceneObject& original,
                                       CopyMap& map, std::vector<CopiedComponent>& components,
                                       std::vector<std::string>& problems) {
    auto copy = std::make_unique<SceneObject>(original.Name(), nullptr);
    copy->SetTag(original.Tag());
    copy->SetActive(original.ActiveSelf());
    const Transform& from = original.GetTransform();
    Transform& to = copy->GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    if (original.HasRect()) copy->SetRect(original.Rect());
    map[&original] = copy.get();
    for (const auto& c : original.Components()) {
        // Destroyed components may still be listed here; they get neither a copy nor a map entry.
        if (!c->IsAlive()) continue;
        // Component has virtual functions, so typeid gives the class of the actual instance, and
        // the lookup finds the derived type rather than the base.
        const TypeInfo* type = registry.Find(typeid(*c));
        if (!type || !type->createComponent) {
            problems.push_back(
                fmt::format("{}: a component of type {} cannot be copied: it is "
                            "not registered",
                            original.Path(), typeid(*c).name()));
            continue;
        }
        auto component = type->createComponent();
        component->SetEnabled(c->Enabled());
        // Taken before the move below, which leaves the unique_ptr empty.
        Component* raw = component.get();
        copy->Attach(std::move(component));
        map[c.get()] = raw;
        components.push_back({c.get(), raw, type});
    }
    // Depth first, so an object's components are queued before those of its children.
    for (const auto& child : original.Children()) {
        if (child->IsAlive())
            copy->AddChild(CopyShape(registry, *child, map, components, problems));
    }
    return copy;
}

}  // namespace

std::unique_ptr<SceneObject> CopyObjectTree(const Registry& registry, const SceneObject& original,
                                            std::vector<std::string>& problems) {
    CopyMap map;
    std::vector<CopiedComponent> components;
    auto copy = CopyShape(registry, original, map, components, problems);
    // Fields last, once every object they may refer to has its copy.
    for (const auto& c : components) {
        for (const auto& field : c.type->fields) {
            if (field.copy) {
                field.copy(c.from, c.to, map);
            } else {
                // The field keeps the value createComponent gave it. The message comes once per
                // component: two components of a type with one such field add two.
                problems.push_back(fmt::format("{} > {}.{}: this field is not copied",
                                               c.from->GetObject().Path(), c.type->name,
                                               field.name));
            }
        }
    }
    return copy;
}

// The copy is handed over to the holder, and root_ keeps what AddRoot returns.
LiveTemplate::LiveTemplate(const Registry& registry, const SceneObject& original,
                           std::vector<std::string>& problems)
    : holder_("template " + original.Name()) {
    root_ = holder_.AddRoot(CopyObjectTree(registry, original, problems));
}

}  // namespace engine
