#pragma once
// Plain stored records as JSON: one object per record, every field under its own name in
// declaration order, texts as strings, integers as integer numbers, floats as numbers in
// their shortest decimal form, booleans, lists as arrays and nested records as objects.
// Records are written straight to text and read through nlohmann::ordered_json.
//
// A record lists its fields once, for writing and reading alike:
//
//   struct KeyValSlot {
//       std::string key, value;
//       template <class Self, class F>
//       static void Fields(Self& self, F&& field) {
//           field("key", self.key);
//           field("value", self.value);
//       }
//   };
//
// Reading keeps a field's default when its key is absent (records written before the field
// existed) and ignores unknown keys; a value of the wrong type is a RecordError naming the
// field's path. A float written as null (it was not finite) reads as the field's default.

#include <cmath>
#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace tharnvale {

using OrderedJson = nlohmann::ordered_json;

class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class R>
concept StoredRecord = requires(R& record) {
    R::Fields(record, [](const char*, auto&) {});
};

namespace detail {

void AppendText(std::string& out, std::string_view text);
void AppendInteger(std::string& out, long long value);
void AppendFloat(std::string& out, float value);

}  // namespace detail

namespace detail {

OrderedJson::const_iterator FindField(const OrderedJson& object, const char* name);
[[noreturn]] void WrongType(const std::string& path, std::string_view expected);

template <class T>
void AppendField(std::string& out, const T& value);

template <class T>
void FieldFromJson(const OrderedJson& json, T& value, const std::string& path);

template <class T>
void AppendField(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendText(out, value);
    } else if constexpr (std::is_integral_v<T>) {
        AppendInteger(out, static_cast<long long>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        AppendFloat(out, value);
    } else if constexpr (StoredRecord<T>) {
        out += '{';
        bool first = true;
        T::Fields(value, [&out, &first](const char* name, const auto& field) {
            if (!first) out += ',';
            first = false;
            AppendText(out, name);
            out += ':';
            AppendField(out, field);
        });
        out += '}';
    } else {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            AppendField(out, element);
        }
        out += ']';
    }
}

template <class T>
void FieldFromJson(const OrderedJson& json, T& value, const std::string& path) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) WrongType(path, "true or false");
        value = json.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) WrongType(path, "a text");
        value = json.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!json.is_number_integer()) WrongType(path, "an integer");
        // An unsigned number above the signed range would wrap when read as long long.
        if (json.is_number_unsigned() &&
            json.get<unsigned long long>() >
                static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            WrongType(path, "an integer in range");
        const long long wide = json.get<long long>();
        if (wide < static_cast<long long>(std::numeric_limits<T>::min()) ||
            wide > static_cast<long long>(std::numeric_limits<T>::max()))
            WrongType(path, "an integer in range");
        value = static_cast<T>(wide);
    } else if constexpr (std::is_same_v<T, float>) {
        // A float that was not finite is written as null: the field keeps its default.
        if (json.is_null()) return;
        if (!json.is_number()) WrongType(path, "a number");
        const double wide = json.get<double>();
        // The shortest text of the largest float (3.4028235e+38) lies a little above it; any
        // number that rounds to a finite float is that float.
        constexpr double kFloatMax = std::numeric_limits<float>::max();
        constexpr double kRoundsToInfinity = 0x1.ffffffp127;  // half a step above kFloatMax
        if (!(std::fabs(wide) < kRoundsToInfinity)) WrongType(path, "a number in range");
        value = std::fabs(wide) <= kFloatMax ? static_cast<float>(wide)
                                             : static_cast<float>(std::copysign(kFloatMax, wide));
    } else if constexpr (StoredRecord<T>) {
        if (!json.is_object()) WrongType(path, "an object");
        T::Fields(value, [&json, &path](const char* name, auto& field) {
            const auto it = FindField(json, name);
            if (it != json.end()) FieldFromJson(*it, field, path + "." + name);
        });
    } else {
        if (!json.is_array()) WrongType(path, "a list");
        T out;
        out.resize(json.size());
        for (size_t i = 0; i < json.size(); ++i)
            FieldFromJson(json[i], out[i], path + "[" + std::to_string(i) + "]");
        value = std::move(out);
    }
}

}  // namespace detail

// Compact JSON text. Text that is not UTF-8 is written with U+FFFD in place of the bad
// bytes, so the text is always valid JSON; floats take their shortest form that reads back
// as the same float (0.3f is 0.3) and always carry a point or an exponent.
template <StoredRecord R>
std::string RecordToText(const R& record) {
    std::string out;
    detail::AppendField(out, record);
    return out;
}

// Throws RecordError; `name` starts the field paths in messages.
template <StoredRecord R>
R RecordFromJson(const OrderedJson& json, const std::string& name) {
    R record;
    detail::FieldFromJson(json, record, name);
    return record;
}

}  // namespace tharnvale
