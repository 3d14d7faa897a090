/*
 * Reads and sets the clock of whichever engine is current at the call, keeping no time of its own.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {
namespace {
TimeState& T() {
    return Engine::Current().time();
}
}  // namespace

float Time::deltaTime() {
    return T().deltaTime;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN steps are ignored and the old step stays.
    if (seconds > 0.0f) T().fixedDeltaTime = seconds;
}
float Time::time() {
    return T().time;
}
float Time::unscaledTime() {
    return T().unscaledTime;
}
float Time::fixedTime() {
    return T().fixedTime;
}
double Time::realtimeSinceStartup() {
    return T().realtimeSinceStartup;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Zero is accepted, unlike for the fixed step; negative and NaN scales leave the old one.
    if (scale >= 0.0f) T().timeScale = scale;
}
int64_t Time::frameCount() {
    return T().frameCount;
}

}  // namespace engine
