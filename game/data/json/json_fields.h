#pragma once
// Reading and writing the game's data records as JSON. Each record lists its fields once, in a
// static Fields(self, visitor) template, and the same list serves reading and writing:
//
//   struct HitSegment {
//       float Duration = 0;
//       template <class Self, class V> static void Fields(Self& s, V& v) { v("Duration",
//       s.Duration); }
//   };
//
// Reading keeps a field's default when its key is absent and refuses a key that no field takes,
// since that is nearly always a typo in the content. Every error carries the JSON pointer of the
// offending value, so the asset loader can name the file and the field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_math.h"
#include "engine/core/math.h"

namespace tharnvale {

using Json = nlohmann::json;

// Throws a JSON error about `at`; the message gets the value's JSON pointer in front.
[[noreturn]] void FailAt(const Json& at, const std::string& message);

void ReadValue(const Json& j, int& out);
void ReadValue(const Json& j, std::uint32_t& out);
void ReadValue(const Json& j, float& out);
void ReadValue(const Json& j, bool& out);
void ReadValue(const Json& j, std::string& out);
void ReadValue(const Json& j, engine::Vector2& out);
void ReadValue(const Json& j, engine::Vector3& out);
void ReadValue(const Json& j, engine::Color& out);
void ReadValue(const Json& j, std::vector<bool>& out);

// Declared before any definition so that nested containers find each other.
template <class T>
void ReadValue(const Json& j, T& out);
template <class T>
void ReadValue(const Json& j, std::vector<T>& out);
template <class T, size_t N>
void ReadValue(const Json& j, std::array<T, N>& out);
template <class T>
void ReadValue(const Json& j, std::optional<T>& out);
template <class T>
void WriteValue(Json& j, const T& v);
template <class T>
void WriteValue(Json& j, const std::vector<T>& values);
template <class T, size_t N>
void WriteValue(Json& j, const std::array<T, N>& values);
template <class T>
void WriteValue(Json& j, const std::optional<T>& v);
void WriteValue(Json& j, int v);
void WriteValue(Json& j, std::uint32_t v);
void WriteValue(Json& j, float v);
void WriteValue(Json& j, bool v);
void WriteValue(Json& j, const std::string& v);
void WriteValue(Json& j, const engine::Vector2& v);
void WriteValue(Json& j, const engine::Vector3& v);
void WriteValue(Json& j, const engine::Color& v);

// Records and enumerations: their own from_json, found by argument-dependent lookup.
template <class T>
void ReadValue(const Json& j, T& out) {
    from_json(j, out);
}

template <class T>
void ReadValue(const Json& j, std::vector<T>& out) {
    if (!j.is_array()) FailAt(j, "expected an array");
    std::vector<T> values(j.size());
    for (size_t i = 0; i < j.size(); ++i) ReadValue(j[i], values[i]);
    out = std::move(values);
}

template <class T, size_t N>
void ReadValue(const Json& j, std::array<T, N>& out) {
    if (!j.is_array() || j.size() != N)
        FailAt(j, "expected an array of " + std::to_string(N) + " entries");
    std::array<T, N> values{};
    for (size_t i = 0; i < N; ++i) ReadValue(j[i], values[i]);
    out = std::move(values);
}

// null stands for "none".
template <class T>
void ReadValue(const Json& j, std::optional<T>& out) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    T value{};
    ReadValue(j, value);
    out = std::move(value);
}

template <class T>
void WriteValue(Json& j, const T& v) {
    to_json(j, v);
}

template <class T>
void WriteValue(Json& j, const std::vector<T>& values) {
    j = Json::array();
    for (const T& v : values) {
        Json element;
        WriteValue(element, v);
        j.push_back(std::move(element));
    }
}

template <class T, size_t N>
void WriteValue(Json& j, const std::array<T, N>& values) {
    j = Json::array();
    for (const T& v : values) {
        Json element;
        WriteValue(element, v);
        j.push_back(std::move(element));
    }
}

template <class T>
void WriteValue(Json& j, const std::optional<T>& v) {
    if (!v) {
        j = nullptr;
        return;
    }
    WriteValue(j, *v);
}

// Visitor that fills a record from a JSON object.
class FieldReader {
public:
    explicit FieldReader(const Json& j);

    template <class T>
    void operator()(const char* key, T& field) {
        taken_.push_back(key);
        auto it = j_.find(key);
        if (it != j_.end()) ReadValue(*it, field);
    }
    // A key that is read elsewhere (a type marker) and must not count as unknown.
    void Allow(const char* key) { taken_.push_back(key); }
    // Refuses the first key that no field took.
    void Finish() const;

private:
    const Json& j_;
    std::vector<std::string_view> taken_;
};

// Visitor that writes every field of a record into a JSON object.
class FieldWriter {
public:
    explicit FieldWriter(Json& j) : j_(j) {
        if (!j_.is_object()) j_ = Json::object();
    }
    template <class T>
    void operator()(const char* key, const T& field) {
        WriteValue(j_[key], field);
    }

private:
    Json& j_;
};

template <class R>
void ReadRecord(const Json& j, R& record) {
    FieldReader reader(j);
    R::Fields(record, reader);
    reader.Finish();
}

template <class R>
void WriteRecord(Json& j, const R& record) {
    FieldWriter writer(j);
    R::Fields(record, writer);
}

}  // namespace tharnvale

// Declares from_json and to_json of a record that has a Fields template.
#define THARNVALE_RECORD_JSON(Type)                              \
    inline void from_json(const ::tharnvale::Json& j, Type& r) { \
        ::tharnvale::ReadRecord(j, r);                           \
    }                                                            \
    inline void to_json(::tharnvale::Json& j, const Type& r) {   \
        ::tharnvale::WriteRecord(j, r);                          \
    }
