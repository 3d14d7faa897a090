/*
 * Stores light types as names in JSON and counts the on/off switches made through SetOn.
 */
#include "engine/render/light.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace engine {

namespace {
// Indexed by the LightType value, so the order here must follow the enum: 2 is "Point".
constexpr const char* kTypeNames[] = {"Spot", "Directional", "Point"};
}

void to_json(nlohmann::json& j, LightType type) {
    j = kTypeNames[static_cast<int>(type)];
}

void from_json(const nlohmann::json& j, LightType& type) {
    if (j.is_string())
        for (int i = 0; i < 3; ++i)
            if (j.get<std::string>() == kTypeNames[i]) {
                type = static_cast<LightType>(i);
                return;
            }
    throw nlohmann::json::type_error::create(
        302, "expected a light type: \"Point\", \"Spot\" or \"Directional\"", &j);
}

void Light::SetOn(bool on) {
    // Compares the component's own flag, not on(), so switching a light on an inactive object
    // still counts.
    if (enabled() == on) return;
    SetEnabled(on);
    ++switches_;
}

void Light::VisitFields(FieldVisitor& v) {
    v("type", type);
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("spotAngle", spotAngle);
}

ENGINE_COMPONENT(Light);

}  // namespace engine
