#pragma once
// Scalar maths in single precision. Gameplay formulas are tuned against these exact float
// operations, so nothing here widens to double or depends on the FPU rounding mode.

#include <cmath>
#include <limits>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // Smallest positive float (a denormal); the absolute floor of Approximately.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // Vectors and quaternions shorter than this have no usable direction.
    static constexpr float NormalizeEpsilon = 1e-5f;

    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float f) { return std::exp(f); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Abs(float f) { return std::fabs(f); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Halves go to the even neighbour, so repeated rounding does not drift upwards.
    static float Round(float f);

    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    // 1 for zero, so a stationary value still has a facing.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static constexpr float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr int Clamp(int value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // 0 when a == b rather than a division by zero.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    static float SmoothStep(float from, float to, float t);

    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Critically damped spring towards target; currentVelocity carries state between calls.
    // Never passes the target: landing beyond it snaps to the target with zero velocity.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity,
                                 float smoothTime, float maxSpeed, float deltaTime);

    // Wraps t into [0, length); 0 for a length that is not positive.
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    // Shortest signed turn from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target);
    static float LerpAngle(float a, float b, float t);

    // Equal within a relative tolerance of 1e-6, with a tiny absolute floor near zero.
    static bool Approximately(float a, float b);

    // Float to int conversions never invoke undefined behaviour: NaN becomes 0 and values
    // outside the int range saturate to INT_MIN / INT_MAX.
    static int TruncateToInt(float f);
    static int RoundToInt(float f) { return TruncateToInt(Round(f)); }
    static int FloorToInt(float f) { return TruncateToInt(std::floor(f)); }
    static int CeilToInt(float f) { return TruncateToInt(std::ceil(f)); }
};

}  // namespace engine
