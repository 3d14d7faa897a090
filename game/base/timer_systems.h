#pragma once
// The global game clock that attack combos and the parry double-tap are timed against, and
// keyed stopwatches on it. The clock advances once a frame after every update, so all
// readers within a frame see the same value; time spent in the background counts too.

#include <map>
#include <string>
#include <variant>

#include "game/base/singleton.h"

namespace tharnvale {

class TimerSystems final : public Singleton<TimerSystems> {
public:
    float GlobalTimer() const { return globalTimer_; }
    void ChangeGlobal(float globalTimer) { globalTimer_ = globalTimer; }

    // Starts a stopwatch; a key already running keeps its start and logs a warning. A text
    // key and an int key never match each other.
    void AddTimer(const std::string& key) { Add(Key(key)); }
    void AddTimer(int key) { Add(Key(key)); }
    // The time since the stopwatch started, removing it; 0 for a key never started.
    float GetTimerValue(const std::string& key) { return Take(Key(key)); }
    float GetTimerValue(int key) { return Take(Key(key)); }

    void OnApplicationPause(bool paused) override;

protected:
    void LateUpdate() override;

private:
    using Key = std::variant<std::string, int>;
    void Add(const Key& key);
    float Take(const Key& key);

    float globalTimer_ = 0.0f;
    // Real time since start-up when the application went to the background; a resume
    // without a pause before it adds nothing.
    double pausedDelta_ = 0.0;
    bool paused_ = false;
    std::map<Key, float> timers_;
};

}  // namespace tharnvale
