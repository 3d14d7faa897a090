#pragma once
// What the heads-up display's bars and status icons read of the player's own character: its
// four regenerating values and its timed statuses. The entity manager sets the link when the
// player's character exists and clears it when the character goes; until then the bars and
// the panel follow nothing.

#include "game/characters/stats/base_tick_element.h"
#include "game/characters/stats/status_component.h"

namespace tharnvale {

class IPlayerCharacterStats {
public:
    virtual ~IPlayerCharacterStats() = default;
    // Value 0 health, 1 mana, 2 stamina, 3 balance; null for another index.
    virtual BaseTickElement* TickElement(int index) = 0;
    virtual StatusComponent* Statuses() = 0;
};

class PlayerStatsLink {
public:
    // The player's character, or null when there is none.
    static IPlayerCharacterStats* Current() { return current_; }
    static void Set(IPlayerCharacterStats* character) { current_ = character; }

    static BaseTickElement* TickElement(int index) {
        return current_ ? current_->TickElement(index) : nullptr;
    }
    static StatusComponent* Statuses() { return current_ ? current_->Statuses() : nullptr; }

private:
    static inline IPlayerCharacterStats* current_ = nullptr;
};

}  // namespace tharnvale
