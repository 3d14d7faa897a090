#pragma once
// Plain stored records as JSON: one object per record, every field under its own name in
// declaration order, texts as strings, integers as integer numbers, floats as numbers in
// their shortest decimal form, booleans, lists as arrays and nested records as objects.
//
// A record lists its fields once, for writing and reading alike:
//
//   struct KeyValSlot {
//       std::string key, value;
//       template <class Self, class F>
//       static void Fields(Self& self, F&& field) { field("key", self.key); field("value",
//       self.value); }
//   };
//
// Reading keeps a field's default when its key is absent (records written before the field
// existed) and ignores unknown keys; a value of the wrong type is a RecordError naming the
// field's path.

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

// The double nearest to the float's shortest decimal form, so that 0.3f is written "0.3"
// and reads back as the same float.
double ShortestDecimal(float value);

namespace detail {

OrderedJson::const_iterator FindField(const OrderedJson& object, const char* name);
[[noreturn]] void WrongType(const std::string& path, std::string_view expected);

template <class T>
OrderedJson FieldToJson(const T& value);

template <class T>
void FieldFromJson(const OrderedJson& json, T& value, const std::string& path);

template <class T>
OrderedJson FieldToJson(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return OrderedJson(value);
    } else if constexpr (std::is_integral_v<T>) {
        return OrderedJson(static_cast<long long>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        return OrderedJson(ShortestDecimal(value));
    } else if constexpr (StoredRecord<T>) {
        OrderedJson out = OrderedJson::object();
        T::Fields(value,
                  [&out](const char* name, const auto& field) { out[name] = FieldToJson(field); });
        return out;
    } else {
        OrderedJson out = OrderedJson::array();
        for (const auto& element : value) out.push_back(FieldToJson(element));
        return out;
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
        const long long wide = json.get<long long>();
        if (wide < static_cast<long long>(std::numeric_limits<T>::min()) ||
            wide > static_cast<long long>(std::numeric_limits<T>::max()))
            WrongType(path, "an integer in range");
        value = static_cast<T>(wide);
    } else if constexpr (std::is_same_v<T, float>) {
        if (!json.is_number()) WrongType(path, "a number");
        value = json.get<float>();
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

template <StoredRecord R>
OrderedJson RecordToJson(const R& record) {
    return detail::FieldToJson(record);
}

// Throws RecordError; `name` starts the field paths in messages.
template <StoredRecord R>
R RecordFromJson(const OrderedJson& json, const std::string& name) {
    R record;
    detail::FieldFromJson(json, record, name);
    return record;
}

// Compact JSON text; bytes that are not UTF-8 are written as U+FFFD rather than failing.
std::string DumpCompact(const OrderedJson& json);

}  // namespace tharnvale
