#pragma once
// Checks of the numbers that shape colliders, shared by scene fields and setters: a scene
// file with a bad value fails to load naming the field; a setter logs and keeps the old value.

#include <string>

#include "engine/core/math.h"

namespace engine {
class Component;
}

namespace engine::physics_detail {

// Why the value cannot be used, or empty when it can.
std::string SizeProblem(float value);  // finite and not negative
std::string SizeProblem(const Vector3& value);
std::string FiniteProblem(float value);
std::string FiniteProblem(const Vector3& value);

// For VisitFields while reading: throws FieldError("field 'NAME': PROBLEM").
void RequireField(const char* field, const std::string& problem);
// For setters: true when there is no problem; otherwise logs an error naming the component,
// its object and the field, and returns false.
bool AcceptValue(const Component& owner, const char* field, const std::string& problem);

}  // namespace engine::physics_detail
