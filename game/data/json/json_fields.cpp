/*
 * Supplies the non-template readers and writers that the header's container and record templates
 * end in, and the key checks of FieldReader. The scalar readers test the JSON type themselves,
 * since the library's get<int> would accept a fraction or a boolean, and assign out only once type
 * and range have passed. Failures they detect leave through FailAt as exceptions.
 */
#include "game/data/json/json_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tharnvale {

// The library derives the pointer from the value's parents, so pass the element inside its
// document, not a copy.
void FailAt(const Json& at, const std::string& message) {
    throw Json::type_error::create(302, message, &at);
}

void ReadValue(const Json& j, int& out) {
    // Compared as unsigned first, because a value above the int64 range would turn negative in the
    // signed branch below. 3000000000 is refused here.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            FailAt(j, "integer out of range");
        out = static_cast<int>(v);
        return;
    }
    if (!j.is_number_integer()) FailAt(j, "expected an integer");
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        FailAt(j, "integer out of range");
    out = static_cast<int>(v);
}

void ReadValue(const Json& j, std::uint32_t& out) {
    if (!j.is_number_integer()) FailAt(j, "expected an unsigned integer");
    // The parser stores non-negative integers as unsigned, so an integer from parsed text that
    // gets this far is negative.
    if (!j.is_number_unsigned()) FailAt(j, "expected an unsigned integer, not a negative one");
    const auto v = j.get<std::uint64_t>();
    if (v > std::numeric_limits<std::uint32_t>::max()) FailAt(j, "integer out of range");
    out = static_cast<std::uint32_t>(v);
}

void ReadValue(const Json& j, float& out) {
    if (!j.is_number()) FailAt(j, "expected a number");
    const double v = j.get<double>();
    // Tests the value after narrowing: 1e39 is finite as a double but not as a float.
    if (!std::isfinite(static_cast<float>(v))) FailAt(j, "number out of range for a float");
    out = static_cast<float>(v);
}

void ReadValue(const Json& j, bool& out) {
    if (!j.is_boolean()) FailAt(j, "expected true or false");
    out = j.get<bool>();
}

void ReadValue(const Json& j, std::string& out) {
    if (!j.is_string()) FailAt(j, "expected a string");
    out = j.get<std::string>();
}

void ReadValue(const Json& j, engine::Vector2& out) {
    engine::from_json(j, out);
}
void ReadValue(const Json& j, engine::Vector3& out) {
    engine::from_json(j, out);
}
void ReadValue(const Json& j, engine::Color& out) {
    engine::from_json(j, out);
}

void ReadValue(const Json& j, std::vector<bool>& out) {
    if (!j.is_array()) FailAt(j, "expected an array");
    std::vector<bool> values(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        // vector<bool> packs its bits and cannot hand out a bool&, so each element passes through
        // a local.
        bool v = false;
        ReadValue(j[i], v);
        values[i] = v;
    }
    out = std::move(values);
}

void WriteValue(Json& j, int v) {
    j = v;
}
void WriteValue(Json& j, std::uint32_t v) {
    j = v;
}
void WriteValue(Json& j, float v) {
    j = v;
}
void WriteValue(Json& j, bool v) {
    j = v;
}
void WriteValue(Json& j, const std::string& v) {
    j = v;
}
void WriteValue(Json& j, const engine::Vector2& v) {
    engine::to_json(j, v);
}
void WriteValue(Json& j, const engine::Vector3& v) {
    engine::to_json(j, v);
}
void WriteValue(Json& j, const engine::Color& v) {
    engine::to_json(j, v);
}

// Keeps a reference, so the JSON value must outlive the reader.
FieldReader::FieldReader(const Json& j) : j_(j) {
    if (!j_.is_object()) FailAt(j_, "expected an object");
}

// Call only after Fields has visited the record; until then its keys would count as unknown.
void FieldReader::Finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(taken_.begin(), taken_.end(), key) == taken_.end())
            FailAt(*it, "unknown field '" + key + "'");
    }
}

}  // namespace tharnvale
