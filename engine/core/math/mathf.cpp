/*
 * Implements the larger scalar helpers: rounding, easing, stepping, wrapping and guarded
 * float-to-int conversion. The angle functions reduce to the linear ones: Repeat wraps a
 * difference into one turn, DeltaAngle makes it signed, and the angle variants work from current
 * plus that delta. No state is kept here; the spring's velocity lives with the caller.
 */
#include "engine/core/math/mathf.h"

namespace engine {

float Mathf::Round(float f) {
    if (!std::isfinite(f)) return f;
    // Work on the magnitude: for a non-negative value, value - floor(value) is exact.
    const float magnitude = std::fabs(f);
    const float below = std::floor(magnitude);
    const float fraction = magnitude - below;
    float rounded = below;
    // 2.5 has below = 2, which is even, and stays 2; 3.5 has below = 3, which is odd, and becomes
    // 4.
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(below, 2.0f) != 0.0f)) {
        rounded = below + 1.0f;
    }
    // Restores the sign removed by fabs, so -0.3 gives -0.
    return std::copysign(rounded, f);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // From 350 towards 10 by 5 this aims at 370 and returns 355.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    // Cheap Pade-style approximation of exp(-x); accurate enough for frame-sized steps.
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance to maxSpeed * smoothTime caps the chase speed. The spring then runs
    // towards a nearer target, which is why originalTarget is kept for the overshoot test.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        // Landing exactly on the target; zero also avoids 0/0 when deltaTime is 0.
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // For Repeat(-30, 360) the floor is -1, so wrapped is 330.
    const float wrapped = Clamp(t - std::floor(t / length) * length, 0.0f, length);
    // Rounding can land a tiny negative t on length itself; keep the range half-open.
    return wrapped < length ? wrapped : 0.0f;
}

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // With length 3, t = 4 stays 4 within 0..6 and folds back to 2.
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

bool Mathf::Approximately(float a, float b) {
    if (a == b) return true;  // also makes equal infinities match
    // Around 1000 the tolerance is about 0.001.
    const float tolerance = Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    return std::fabs(b - a) < tolerance;
}

int Mathf::TruncateToInt(float f) {
    if (std::isnan(f)) return 0;
    // 2^31 is exact in float and every float below it truncates into int range.
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

}  // namespace engine
