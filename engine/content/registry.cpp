/*
 * Stores the descriptions of registered types and enums and answers lookups by content name or by
 * C++ type. Registry owns the TypeInfo objects in types_, while byName_ and byType_ are two
 * indexes of plain pointers into them, so all three have to be updated together. Enums live in a
 * separate table keyed by type alone. A failed lookup gives null or an empty optional and leaves
 * the reporting to the caller.
 */
#include "engine/content/registry.h"

#include <cassert>

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) return &f;
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const auto& m : methods) {
        if (m.name == method) return &m;
    }
    return nullptr;
}

TypeInfo& Registry::Add(std::string name, std::type_index type, TypeKind kind) {
    if (auto it = byType_.find(type); it != byType_.end()) {
        // Registering again replaces the description, so a registration function can run twice.
        TypeInfo& info = *it->second;
        // Without clearing, a second run would append each field and method again. The name and
        // kind from the first registration stay, and the new arguments are ignored.
        info.fields.clear();
        info.methods.clear();
        return info;
    }
    assert(!byName_.contains(name) && "two types registered under one name");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    info->kind = kind;
    // Taken before info is moved into types_. It stays valid as that vector grows, because only
    // the unique_ptrs move, not the TypeInfo they own.
    TypeInfo& ref = *info;
    byName_[ref.name] = &ref;
    byType_[type] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

void Registry::AddEnum(std::type_index type, std::string name,
                       std::vector<std::pair<std::string, int64_t>> values) {
    enums_[type] = {std::move(name), std::move(values)};
}

std::optional<int64_t> Registry::EnumValue(std::type_index type, std::string_view valueName) const {
    auto it = enums_.find(type);
    if (it == enums_.end()) return std::nullopt;
    for (const auto& [n, v] : it->second.values) {
        if (n == valueName) return v;
    }
    return std::nullopt;
}

bool Registry::IsEnumValue(std::type_index type, int64_t value) const {
    auto it = enums_.find(type);
    if (it == enums_.end()) return false;
    // The list is searched rather than compared with a lowest and highest value, so gaps are
    // refused: with 0, 1 and 5 registered, 3 is not valid.
    for (const auto& [n, v] : it->second.values) {
        if (v == value) return true;
    }
    return false;
}

std::string Registry::EnumValueList(std::type_index type) const {
    auto it = enums_.find(type);
    if (it == enums_.end()) return "none registered";
    std::string list;
    for (const auto& [n, v] : it->second.values) {
        if (!list.empty()) list += ", ";
        list += n;
    }
    return list;
}

// Falls back to the compiler's own type name, so a message about an unregistered enum still names
// something.
std::string Registry::EnumName(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? std::string(type.name()) : it->second.name;
}

}  // namespace engine
