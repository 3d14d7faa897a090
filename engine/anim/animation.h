#pragma once
// A simple clip player: one clip of curves over its object's local position and local Euler
// angles (degrees), played from its start by Play and left where it is by Stop. While it
// plays, each frame advances its time by the scaled frame time and sets every axis that has
// a curve (an axis without one keeps the value it had); at the clip's length it sets the
// last pose and stops by itself. Playing again restarts from the start.
//
// Scene fields: "position" and "rotation", each an object with optional "x", "y", "z"
// curves (animation_curve.h); "clipLength" (seconds; 0 takes the last key of any curve).

#include <array>
#include <optional>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"

namespace engine {

class Animation : public Component {
public:
    std::array<std::optional<AnimationCurve>, 3> position;
    std::array<std::optional<AnimationCurve>, 3> rotation;
    float clipLength = 0.0f;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }
    float length() const;
    // The pose at `t` (clamped to the clip), set on the object.
    void Sample(float t);
    // Whether the clip has any curve at all.
    bool HasCurves() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0.0f;
};

}  // namespace engine
