#pragma once
// A stand-in for the player's character on the camera's test field: a capsule that walks
// where the input hub's movement points, relative to the camera's navigator (forward axis
// first), turning to face its way, 1.5 times faster while sprinting. The player character
// takes its place once it exists.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tharnvale {

class StickBody final : public engine::Component {
public:
    float speed = 4.0f;
    void VisitFields(engine::FieldVisitor& v) override;

    engine::Vector2 movement() const { return movement_; }
    bool sprinting() const { return sprinting_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void SetMovementDeltas(float vertical, float horizontal);
    void Sprint(bool sprint);

    engine::Vector2 movement_;  // x sideways, y forward
    bool sprinting_ = false;
};

}  // namespace tharnvale
