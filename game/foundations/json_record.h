#pragma once
// Records written and read as JSON by field name, in declaration order. A record lists its
// fields once, in a static Fields function that works for reading and writing alike:
//
//   template <class V, class R>
//   static void Fields(V& v, R& r) { v("id", r.id); v("quantity", r.quantity); }
//
// Reading is lenient where that is safe: absent keys (and null values) keep the record's
// values and unknown keys are ignored. A value of the wrong kind makes the record unreadable,
// with a reason naming the key: it means the text is damaged, not merely old or new.
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/json.h"

namespace game::json_record {

/// JSON text with no white space; text that is not valid UTF-8 is replaced, never thrown on.
inline std::string Dump(const platform::Json& j) {
    return j.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
platform::Json ToJson(const T& record);
template <class T>
bool FromJson(const platform::Json& j, T& record, std::string* error);

template <class F>
platform::Json ValueToJson(const F& value) {
    if constexpr (std::is_arithmetic_v<F> || std::is_same_v<F, std::string>) {
        return value;
    } else if constexpr (std::is_enum_v<F>) {
        return static_cast<std::underlying_type_t<F>>(value);
    } else if constexpr (IsVector<F>::value) {
        platform::Json array = platform::Json::array();
        for (const auto& item : value) array.push_back(ValueToJson(item));
        return array;
    } else {
        return ToJson(value);
    }
}

template <class I>
bool ReadInteger(const platform::Json& j, I& out) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<unsigned long long>();
        if (v > static_cast<unsigned long long>(std::numeric_limits<I>::max())) return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if (v < static_cast<long long>(std::numeric_limits<I>::min()) ||
            v > static_cast<long long>(std::numeric_limits<I>::max()))
            return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_float()) {  // 12.0 from another writer is still 12
        const double v = j.get<double>();
        if (!(v == std::floor(v)) || v < static_cast<double>(std::numeric_limits<I>::min()) ||
            v > static_cast<double>(std::numeric_limits<I>::max()))
            return false;
        out = static_cast<I>(v);
        return true;
    }
    return false;
}

template <class F>
bool ValueFromJson(const platform::Json& j, F& out, std::string* error) {
    if constexpr (std::is_same_v<F, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<F>) {
        return ReadInteger(j, out);
    } else if constexpr (std::is_enum_v<F>) {
        std::underlying_type_t<F> raw{};
        if (!ReadInteger(j, raw)) return false;
        out = static_cast<F>(raw);
        return true;
    } else if constexpr (std::is_floating_point_v<F>) {
        if (!j.is_number()) return false;
        out = j.get<F>();
        return true;
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (IsVector<F>::value) {
        if (!j.is_array()) return false;
        F items(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!ValueFromJson(j[i], items[i], error)) return false;
        }
        out = std::move(items);
        return true;
    } else {
        return FromJson(j, out, error);
    }
}

struct Writer {
    platform::Json& out;
    template <class F>
    void operator()(const char* key, const F& value) {
        out[key] = ValueToJson(value);
    }
};

struct Reader {
    const platform::Json& in;
    std::string* error;
    bool ok = true;
    template <class F>
    void operator()(const char* key, F& value) {
        if (!ok) return;
        const auto it = in.find(key);
        if (it == in.end() || it->is_null()) return;
        std::string inner;
        if (!ValueFromJson(*it, value, &inner)) {
            ok = false;
            if (error)
                *error = inner.empty() ? std::string("\"") + key + "\" has the wrong kind of value"
                                       : std::string("\"") + key + "\": " + inner;
        }
    }
};

template <class T>
platform::Json ToJson(const T& record) {
    platform::Json out = platform::Json::object();
    Writer writer{out};
    T::Fields(writer, record);
    return out;
}

/// Fills `record` from a JSON object; false, with the reason, when the value is not one.
template <class T>
bool FromJson(const platform::Json& j, T& record, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    T result = record;
    Reader reader{j, error};
    T::Fields(reader, result);
    if (!reader.ok) return false;
    record = std::move(result);
    return true;
}

/// Parses JSON text into `record`; false, with the reason, when it is not such a record.
template <class T>
bool ParseRecord(std::string_view text, T& record, std::string* error) {
    const auto j = platform::ParseJson(text);
    if (!j) {
        if (error) *error = "not valid JSON";
        return false;
    }
    return FromJson(*j, record, error);
}

/// Parses JSON text into `record` like ParseRecord, and also refuses an object that holds
/// none of the record's keys (`{}`, or another kind of record): that is not an old record
/// whose fields all kept their defaults, it is no record at all.
template <class T>
bool ParseKnownRecord(std::string_view text, T& record, std::string* error) {
    const auto j = platform::ParseJson(text);
    if (j && j->is_object()) {
        bool known = false;
        auto visit = [&](const char* key, const auto&) { known = known || j->contains(key); };
        T::Fields(visit, record);
        if (!known) {
            if (error) *error = "none of the record's fields are there";
            return false;
        }
    }
    return ParseRecord(text, record, error);
}

template <class T>
std::string ToText(const T& record) {
    return Dump(ToJson(record));
}

}  // namespace game::json_record
