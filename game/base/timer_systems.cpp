/*
 * Sums frame times into one running clock, adds the length of a pause on resume, and times a key
 * by storing the clock value at which it began.
 */
#include "game/base/timer_systems.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/core/time.h"

namespace tharnvale {

void TimerSystems::LateUpdate() {
    globalTimer_ += engine::Time::deltaTime();
}

void TimerSystems::OnApplicationPause(bool paused) {
    const double now = engine::Time::realtimeSinceStartup();
    if (paused) {
        pausedDelta_ = now;
        paused_ = true;
    } else if (paused_) {
        // pausedDelta_ is the moment of the pause, not a length: paused at 12.5 and resumed at 20
        // adds 7.5.
        globalTimer_ += static_cast<float>(now - pausedDelta_);
        paused_ = false;
    }
}

void TimerSystems::Add(const Key& key) {
    if (timers_.contains(key)) {
        const std::string text = std::holds_alternative<int>(key)
                                     ? engine::NumberText::FormatInt(std::get<int>(key))
                                     : std::get<std::string>(key);
        engine::Log::Warning("Timer with " + text + " already exists");
        return;
    }
    // The entry is a start value, so a later ChangeGlobal shifts what Take returns by the same
    // amount.
    timers_.emplace(key, globalTimer_);
}

float TimerSystems::Take(const Key& key) {
    const auto it = timers_.find(key);
    if (it == timers_.end()) return 0.0f;
    const float elapsed = globalTimer_ - it->second;
    timers_.erase(it);
    return elapsed;
}

ENGINE_COMPONENT(TimerSystems);

}  // namespace tharnvale
