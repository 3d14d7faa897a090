/*
 * Drives an object's local position and Euler angles from optional per-axis curves. VisitFields
 * fills the curves through ReadCurves; Play rewinds and samples at once, then Update advances the
 * clock and hands the new time to Sample. Sample alone writes to the transform, so playback and
 * outside calls pose the object the same way.
 */
#include "engine/anim/animation.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

constexpr const char* kAxes[] = {"x", "y", "z"};

// Goes both ways, by v.reading(). Reading assigns just the axes the data names and leaves the
// others as they were; an unknown axis or a bad curve throws FieldError naming the field.
void ReadCurves(FieldVisitor& v, const char* name,
                std::array<std::optional<AnimationCurve>, 3>& c) {
    if (v.reading()) {
        nlohmann::json axes;
        v(name, axes);
        if (axes.is_null()) return;
        if (!axes.is_object())
            throw FieldError(std::string("field '") + name +
                             "': expected an object of x, y, z curves");
        for (auto& [key, value] : axes.items()) {
            const auto* found = std::find(std::begin(kAxes), std::end(kAxes), key);
            if (found == std::end(kAxes))
                throw FieldError(std::string("field '") + name + "': no axis '" + key + "'");
            std::string error;
            std::optional<AnimationCurve> curve = ParseAnimationCurve(value, &error);
            if (!curve) throw FieldError(std::string("field '") + name + "." + key + "': " + error);
            c[found - std::begin(kAxes)] = std::move(*curve);
        }
        return;
    }
    // Axes without a curve are left out, so reading the object back doesn't create empty curves.
    nlohmann::json axes = nlohmann::json::object();
    for (int i = 0; i < 3; ++i)
        if (c[i]) axes[kAxes[i]] = *c[i];
    v(name, axes);
}

}  // namespace

float Animation::length() const {
    if (clipLength > 0.0f) return clipLength;
    float end = 0.0f;
    for (const auto* curves : {&position, &rotation})
        for (const auto& c : *curves)
            if (c) end = std::max(end, c->endTime());
    return end;
}

// A curve that is present but has no keys doesn't count.
bool Animation::HasCurves() const {
    for (const auto* curves : {&position, &rotation})
        for (const auto& c : *curves)
            if (c && !c->empty()) return true;
    return false;
}

void Animation::Play() {
    playing_ = true;
    time_ = 0.0f;
    Sample(0.0f);
}

void Animation::Stop() {
    playing_ = false;
}

void Animation::Sample(float t) {
    // length() never falls below 0, which keeps the clamp's bounds in order.
    t = std::clamp(t, 0.0f, length());
    Transform& node = transform();
    Vector3 p = node.localPosition();
    Vector3 e = node.localEulerAngles();
    float* pAxes[] = {&p.x, &p.y, &p.z};
    float* eAxes[] = {&e.x, &e.y, &e.z};
    bool moved = false, turned = false;
    for (int i = 0; i < 3; ++i) {
        if (position[i]) {
            *pAxes[i] = position[i]->Evaluate(t);
            moved = true;
        }
        if (rotation[i]) {
            *eAxes[i] = rotation[i]->Evaluate(t);
            turned = true;
        }
    }
    // Each setter runs only if one of its axes has a curve, so a position-only clip never writes
    // the rotation back through Euler angles.
    if (moved) node.SetLocalPosition(p);
    if (turned) node.SetLocalEulerAngles(e);
}

void Animation::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    const float end = length();
    // Overshoot is cut to the end: with a length of 2, a step from 1.99 by 0.02 samples at 2, not
    // 2.01.
    if (time_ >= end) {
        time_ = end;
        playing_ = false;
    }
    Sample(time_);
}

void Animation::VisitFields(FieldVisitor& v) {
    ReadCurves(v, "position", position);
    ReadCurves(v, "rotation", rotation);
    v("clipLength", clipLength);
}

ENGINE_COMPONENT(Animation);

}  // namespace engine
