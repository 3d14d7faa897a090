#pragma once
// What the NPC brains ask of the heads-up display: a small health label over an NPC, the
// single boss bar, and the lock hint. The display sits above this layer and installs
// itself while its window exists; without one no label is shown.

#include <string>

#include "engine/core/transform.h"

namespace tharnvale {

class NpcHealthLabels {
public:
    virtual ~NpcHealthLabels() = default;
    // A label anchored on the NPC's body for its HP; `boss` shows the boss bar with `name`.
    virtual void OnCharacterJoined(engine::Transform* anchor, const std::string& name,
                                   const std::string& guid, bool boss, bool side) = 0;
    virtual void OnCharacterDisconnected(const std::string& guid) = 0;
    virtual void PingMark(bool on) = 0;

    // The display's labels while its window exists; null otherwise.
    static NpcHealthLabels* Current() { return current_; }
    static void SetCurrent(NpcHealthLabels* labels) { current_ = labels; }

private:
    static inline NpcHealthLabels* current_ = nullptr;
};

}  // namespace tharnvale
