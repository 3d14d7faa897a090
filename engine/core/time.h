#pragma once
// Clock of one engine instance. Headless runs advance it by a chosen frame time, so "real"
// time is the sum of unscaled frame times and two runs of the same script agree.

#include <cstdint>

namespace engine {

struct TimeState {
    float deltaTime = 0.0f;  // scaled frame time; the fixed step inside a physics step
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float time = 0.0f;  // scaled time at the start of this frame
    // `time` summed in double, for waits: a float sum of frame times such as 0.02 s drifts
    // short of the seconds a wait was meant to meet, and ends it a frame late.
    double scaledSeconds = 0.0;
    float unscaledTime = 0.0f;
    float fixedTime = 0.0f;
    double realtimeSinceStartup = 0.0;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // caps the physics steps one long frame may run
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

// Read-only view of the current engine's clock for game code.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();
};

}  // namespace engine
