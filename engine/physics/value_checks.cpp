/*
 * Tests numbers for colliders and words the refusal. The problem functions return a text, empty
 * for a usable value, which the caller hands to RequireField to throw or to AcceptValue to log.
 */
#include "engine/physics/value_checks.h"

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/text/number_text.h"

namespace engine::physics_detail {

namespace {
std::string Text(float f) {
    return NumberText::FormatFloat(f);
}
std::string Text(const Vector3& v) {
    return "[" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + "]";
}
}  // namespace

// Zero passes; NaN, infinities and negative numbers do not.
std::string SizeProblem(float value) {
    return std::isfinite(value) && value >= 0.0f
               ? std::string()
               : "must be finite and not negative, got " + Text(value);
}

// Each axis goes through the scalar check, but the message shows the whole vector, so the bad
// component is seen in its context.
std::string SizeProblem(const Vector3& value) {
    for (int i = 0; i < 3; ++i)
        if (!SizeProblem(value[i]).empty())
            return "must be finite and not negative, got " + Text(value);
    return {};
}

std::string FiniteProblem(float value) {
    return std::isfinite(value) ? std::string() : "must be finite, got " + Text(value);
}

std::string FiniteProblem(const Vector3& value) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(value[i])) return "must be finite, got " + Text(value);
    return {};
}

void RequireField(const char* field, const std::string& problem) {
    if (!problem.empty()) throw FieldError(std::string("field '") + field + "': " + problem);
}

// Changes nothing itself: the old value survives only because the caller returns on false before
// assigning. A component without a type name is logged as "Collider".
bool AcceptValue(const Component& owner, const char* field, const std::string& problem) {
    if (problem.empty()) return true;
    const char* type = owner.TypeName();
    Log::Error(std::string(type && *type ? type : "Collider") + " on '" + owner.name() +
               "': " + field + " " + problem + "; keeping the old value");
    return false;
}

}  // namespace engine::physics_detail
