#pragma once
// The type registry behind content loading: every component, record and asset type
// registers its name, its fields and its bindable methods once. See reflect.h for the
// builders that fill it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Asset;
class Component;
class LoadContext;

using ContentJson = nlohmann::ordered_json;

/// Sets one field of an object of the registered type from a content value.
using FieldSetter = std::function<void(void* target, const ContentJson& value, LoadContext& ctx)>;

/// Copies one field from an object of the registered type to another (live copies).
using FieldCopier = std::function<void(const void* from, void* to, const CopyMap& map)>;

struct FieldInfo {
    std::string name;
    FieldSetter set;
    FieldCopier copy;  ///< unset for fields with a setter of their own: they are not copied
};

/// A method that content can bind a button click to. `bind` parses the static argument
/// (nullptr when none is given) and returns the call, or an empty function after reporting
/// an error to the context.
struct MethodInfo {
    std::string name;
    int arity = 0;
    std::function<std::function<void(Component&)>(const ContentJson* arg, LoadContext& ctx)> bind;
};

enum class TypeKind { Component, Record, Asset };

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    TypeKind kind = TypeKind::Record;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::unique_ptr<Asset>()> createAsset;
    /// True when the component is of this type (or derives from it).
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
};

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    /// Adds a type, or returns the existing entry of the same C++ type (so registering twice
    /// is harmless). Asserts when the name is taken by another type.
    TypeInfo& Add(std::string name, std::type_index type, TypeKind kind);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;

    void AddEnum(std::type_index type, std::string name,
                 std::vector<std::pair<std::string, int64_t>> values);
    std::optional<int64_t> EnumValue(std::type_index type, std::string_view valueName) const;
    /// Whether `value` is one of the enum's registered values.
    bool IsEnumValue(std::type_index type, int64_t value) const;
    /// "Valid, NoNet, Outdated": for messages.
    std::string EnumValueList(std::type_index type) const;
    std::string EnumName(std::type_index type) const;

private:
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, int64_t>> values;
    };
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::type_index, EnumInfo> enums_;
};

}  // namespace engine
