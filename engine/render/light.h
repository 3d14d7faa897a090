#pragma once
// A light stand-in: nothing is lit, the light's settings and its on/off state are kept so
// that the game can switch it and tests and tools can read what it holds. A light counts as
// on while the component is enabled and its object active (isActiveAndEnabled); `switches`
// counts the changes made through SetOn.
//
// Scene fields: "type" ("Point" | "Spot" | "Directional"), "color", "intensity", "range"
// (units; a point or spot light's reach), "spotAngle" (degrees).

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
void to_json(nlohmann::json& j, LightType type);
void from_json(const nlohmann::json& j, LightType& type);

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;

    // Enables or disables the component; a call that changes nothing is not counted.
    void SetOn(bool on);
    bool on() const { return isActiveAndEnabled(); }
    int switches() const { return switches_; }

    void VisitFields(FieldVisitor& v) override;

private:
    int switches_ = 0;
};

}  // namespace engine
