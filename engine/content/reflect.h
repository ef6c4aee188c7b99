/*
 * Turns C++ types into registry entries, and content values into C++ values. A Register function
 * gets the type's TypeInfo from the Registry and returns a TypeBuilder, whose Field and Method
 * calls append type-erased closures to that entry. Those closures later call ReadValue, which
 * picks a reader at compile time from the member's type and calls itself for list elements; live
 * copies go through CopyValue instead. ReadValue returns nothing, so a failure shows only in the
 * LoadContext, and a caller that has to know compares error counts.
 */
#pragma once
// Builders that register a type's fields and methods, and the readers that turn content
// values into C++ values. Include this only where types are registered.
//
//   void RegisterMyTypes(engine::Registry& r) {
//       engine::RegisterComponent<SpinWheel>(r, "SpinWheel")
//           .Field("spinForce", &SpinWheel::spinForce)
//           .Method("SpinTheWheel", &SpinWheel::SpinTheWheel);
//   }
//
// A type with unusual content can specialise engine::ContentCodec<T> with
//   static void Read(T& out, const ContentJson& j, LoadContext& ctx);
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/content.h"
#include "engine/content/content_defs.h"
#include "engine/content/prefab.h"
#include "engine/content/registry.h"
#include "engine/core/actions.h"
#include "engine/core/component.h"

namespace engine {

// Declared but not defined, so naming Read on an unspecialised type is a substitution failure and
// HasCodec falls back to false. Declare a specialisation before the first ReadValue of its type is
// instantiated.
template <class T>
struct ContentCodec;  // specialise for custom content forms

namespace detail {

template <class T, class = void>
struct HasCodec : std::false_type {};
template <class T>
struct HasCodec<T, std::void_t<decltype(ContentCodec<T>::Read)>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

std::string KindOf(const ContentJson& j);
bool ReadFloats(const ContentJson& j, float* out, int minCount, int maxCount, LoadContext& ctx);
void ReadColor(Color& out, const ContentJson& j, LoadContext& ctx);
// isNull tells apart two reasons for a null result. When it is set, ReadValue empties the
// reference; when it is not, there is no object to use and the old reference stays.
SceneObject* ReadObjectPath(const ContentJson& j, LoadContext& ctx, bool& isNull);
void ReadActions(ActionList& out, const ContentJson& j, LoadContext& ctx);
void ReadRecord(void* out, std::type_index type, const char* cppName, const ContentJson& j,
                LoadContext& ctx);
Asset* ReadAssetName(const ContentJson& j, LoadContext& ctx, bool& isNull);
void ReadPrefab(Prefab& out, const ContentJson& j, LoadContext& ctx);
std::string TypeNameOf(const Registry& registry, std::type_index type, const char* fallback);

}  // namespace detail

/// Reads a content value into `out`, reporting problems to `ctx` (and leaving `out` as it was).
template <class T>
void ReadValue(T& out, const ContentJson& j, LoadContext& ctx) {
    // The order of the branches matters. A codec comes first so that it can replace the reader of
    // any type. bool is tested before the integers because std::is_integral holds for it too.
    // Strings, colours, lists and references are classes, so the general class branch has to stay
    // behind them.
    if constexpr (detail::HasCodec<T>::value) {
        ContentCodec<T>::Read(out, j, ctx);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return ctx.Error("expected true or false, got " + detail::KindOf(j));
        out = j.template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_integer()) {
            const auto v = j.template get<long long>();
            // The upper bound is compared as unsigned because the maximum of a 64-bit unsigned T
            // does not fit in long long. The v > 0 test keeps negatives out of that comparison:
            // for an int, -5 would become a huge number and be refused. For a uint8_t, 255 passes,
            // 256 fails the upper test and -1 the lower.
            if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<unsigned long long>(v) >
                              static_cast<unsigned long long>(std::numeric_limits<T>::max())))
                return ctx.Error(fmt::format("{} is out of range", v));
            out = static_cast<T>(v);
        } else {
            ctx.Error("expected a whole number, got " + detail::KindOf(j));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return ctx.Error("expected a number, got " + detail::KindOf(j));
        const double v = j.template get<double>();
        if (std::abs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return ctx.Error(fmt::format("{} is out of range", v));
        out = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return ctx.Error("expected a string, got " + detail::KindOf(j));
        out = j.template get<std::string>();
    } else if constexpr (std::is_enum_v<T>) {
        const Registry& r = ctx.GetRegistry();
        if (j.is_string()) {
            auto v = r.EnumValue(typeid(T), j.template get<std::string>());
            if (!v) {
                return ctx.Error(fmt::format("\"{}\" is not a {} (one of: {})",
                                             j.template get<std::string>(), r.EnumName(typeid(T)),
                                             r.EnumValueList(typeid(T))));
            }
            out = static_cast<T>(*v);
        } else if (j.is_number_integer()) {
            // A number is accepted only as one of the enum's values: anything else would be a
            // value no code handles.
            const long long v = j.template get<long long>();
            if (!r.IsEnumValue(typeid(T), v)) {
                return ctx.Error(fmt::format("{} is not a {} (one of: {})", v,
                                             r.EnumName(typeid(T)), r.EnumValueList(typeid(T))));
            }
            out = static_cast<T>(v);
        } else {
            ctx.Error("expected an enum name, got " + detail::KindOf(j));
        }
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        detail::ReadFloats(j, &out.x, 2, 2, ctx);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        detail::ReadFloats(j, &out.x, 2, 3, ctx);
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        detail::ReadFloats(j, &out.x, 4, 4, ctx);
    } else if constexpr (std::is_same_v<T, Color>) {
        detail::ReadColor(out, j, ctx);
    } else if constexpr (std::is_same_v<T, SpriteRef>) {
        if (!j.is_string()) return ctx.Error("expected a sprite name, got " + detail::KindOf(j));
        const auto name = j.template get<std::string>();
        // A context without content cannot look the name up, so it is then stored unchecked.
        if (ctx.Content() && !ctx.Content()->HasResource("sprite", name))
            return ctx.Error(fmt::format("no sprite named \"{}\"", name));
        out.name = name;
    } else if constexpr (std::is_same_v<T, Prefab>) {
        detail::ReadPrefab(out, j, ctx);
    } else if constexpr (std::is_same_v<T, ActionList>) {
        detail::ReadActions(out, j, ctx);
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) return ctx.Error("expected a list, got " + detail::KindOf(j));
        T result;
        // The list is built aside and replaces the old one whole, so content never appends to
        // defaults set in C++. An element whose reader stores nothing keeps its initial value, and
        // the later ones keep their index.
        result.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto guard = ctx.Push(fmt::format("[{}]", i));
            ReadValue(result[i], j[i], ctx);
        }
        out = std::move(result);
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        bool isNull = false;
        SceneObject* object = detail::ReadObjectPath(j, ctx, isNull);
        if (isNull) {
            out = T();
        } else if (!object) {
            return;
        } else if constexpr (std::is_same_v<Target, SceneObject>) {
            out = T(object);
        } else {
            Target* component = object->GetComponent<Target>();
            if (!component) {
                return ctx.Error(fmt::format(
                    "object \"{}\" has no {}", object->Path(),
                    detail::TypeNameOf(ctx.GetRegistry(), typeid(Target), typeid(Target).name())));
            }
            out = T(component);
        }
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<Asset, std::remove_pointer_t<T>>) {
        using Target = std::remove_pointer_t<T>;
        bool isNull = false;
        Asset* asset = detail::ReadAssetName(j, ctx, isNull);
        if (isNull) {
            out = nullptr;
        } else if (asset) {
            // The lookup yields a plain Asset of whatever class has that name; this cast keeps an
            // asset of another class out of the field, which then holds its old pointer.
            auto* typed = dynamic_cast<Target*>(asset);
            if (!typed) {
                return ctx.Error(fmt::format(
                    "asset \"{}\" is not a {}", asset->AssetName(),
                    detail::TypeNameOf(ctx.GetRegistry(), typeid(Target), typeid(Target).name())));
            }
            out = typed;
        }
    } else if constexpr (std::is_class_v<T>) {
        // The object is handed over as an address and a type_index, so its fields are looked up at
        // load time. An unregistered class therefore still compiles here, while an unsupported
        // non-class type stops at the assertion below.
        detail::ReadRecord(&out, typeid(T), typeid(T).name(), j, ctx);
    } else {
        static_assert(sizeof(T) == 0, "no content reader for this field type");
    }
}

/// Copies a field's value for a live copy: references into the copied tree follow the copy.
template <class T>
void CopyValue(const T& from, T& to, const CopyMap& map) {
    if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        // A target inside the copied tree has its counterpart in the map; one outside is not found
        // and stays shared with the original. If the map holds only wheel -> wheelCopy, a Ref to
        // wheel becomes a Ref to wheelCopy, and a Ref to the camera is kept.
        auto it = map.find(from.Get());
        to = it == map.end() ? from : T(dynamic_cast<Target*>(it->second));
    } else if constexpr (std::is_same_v<T, ActionList>) {
        to = from.CopyFor(map);
    } else if constexpr (detail::IsVector<T>::value) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) CopyValue(from[i], to[i], map);
    } else if constexpr (std::is_copy_assignable_v<T>) {
        to = from;
    }
}

// Appends to one TypeInfo through a reference, so copies of a builder all write to the same entry.
// The reference survives later registrations because the registry allocates each TypeInfo
// separately, but it must not outlive the registry.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// Registers a field; `member` may belong to a base class of T.
    template <class M, class Base>
    TypeBuilder& Field(std::string name, M Base::*member) {
        // Base is deduced apart from T because a pointer to an inherited member carries the class
        // that declares it, not the derived one.
        static_assert(std::is_base_of_v<Base, T>);
        info_.fields.push_back({std::move(name),
                                [member](void* target, const ContentJson& j, LoadContext& ctx) {
                                    // A void* carries no type that could be checked here, so
                                    // target must be the address of a T, as must both pointers
                                    // given to the copier.
                                    ReadValue(static_cast<T*>(target)->*member, j, ctx);
                                },
                                [member](const void* from, void* to, const CopyMap& map) {
                                    CopyValue(static_cast<const T*>(from)->*member,
                                              static_cast<T*>(to)->*member, map);
                                }});
        return *this;
    }

    /// Registers a field with its own setter.
    TypeBuilder& Field(std::string name, FieldSetter setter) {
        info_.fields.push_back({std::move(name), std::move(setter), {}});
        return *this;
    }

    /// A bindable method without arguments.
    template <class C, class R>
    TypeBuilder& Method(std::string name, R (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Component, T>);
        info_.methods.push_back(
            {std::move(name), 0, [fn](const ContentJson* arg, LoadContext& ctx) {
                 std::function<void(Component&)> call;
                 // An explicit null counts as giving no argument.
                 if (arg && !arg->is_null()) {
                     ctx.Error("this method takes no argument");
                     return call;
                 }
                 // The cast is not checked at run time: whoever runs the call must pass a
                 // component that is a T.
                 call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
                 return call;
             }});
        return *this;
    }

    /// A bindable method with one argument, given in content as "arg".
    template <class C, class R, class A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Component, T>);
        using Value = std::remove_cvref_t<A>;
        info_.methods.push_back(
            {std::move(name), 1, [fn](const ContentJson* arg, LoadContext& ctx) {
                 std::function<void(Component&)> call;
                 Value value{};
                 // With no argument given, the method is called with Value{}, for example 0 for a
                 // float. An explicit null is different: it goes through ReadValue, where a number
                 // or string reader reports it as an error.
                 if (arg) {
                     auto guard = ctx.Push(".arg");
                     // Comparing with the count from just before the read keeps errors in earlier
                     // content from cancelling this binding.
                     const size_t before = ctx.ErrorCount();
                     ReadValue(value, *arg, ctx);
                     if (ctx.ErrorCount() > before) return call;
                 }
                 // The argument is parsed once and stored in the closure, so each later call
                 // passes the same value without touching the content again.
                 call = [fn, value](Component& c) { (static_cast<T&>(c).*fn)(value); };
                 return call;
             }});
        return *this;
    }

    TypeInfo& Info() { return info_; }

private:
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> RegisterComponent(Registry& registry, std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "a component derives from engine::Component");
    TypeInfo& info = registry.Add(std::move(name), typeid(T), TypeKind::Component);
    info.createComponent = [] { return MakeComponent<T>(); };
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return TypeBuilder<T>(info);
}

// A record gets no factory function, since it is filled in place as part of another value.
template <class T>
TypeBuilder<T> RegisterRecord(Registry& registry, std::string name) {
    return TypeBuilder<T>(registry.Add(std::move(name), typeid(T), TypeKind::Record));
}

template <class T>
TypeBuilder<T> RegisterAsset(Registry& registry, std::string name) {
    static_assert(std::is_base_of_v<Asset, T>, "a data asset derives from engine::Asset");
    TypeInfo& info = registry.Add(std::move(name), typeid(T), TypeKind::Asset);
    info.createAsset = [] { return std::make_unique<T>(); };
    return TypeBuilder<T>(info);
}

// Values are widened to int64_t so that enums of different underlying types share one table, and
// ReadValue casts them back. E has to be written out by the caller, as it cannot be deduced from a
// braced list.
template <class E>
void RegisterEnum(Registry& registry, std::string name,
                  std::vector<std::pair<std::string, E>> values) {
    std::vector<std::pair<std::string, int64_t>> raw;
    for (auto& [n, v] : values) raw.emplace_back(n, static_cast<int64_t>(v));
    registry.AddEnum(typeid(E), std::move(name), std::move(raw));
}

}  // namespace engine
