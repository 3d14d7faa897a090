#pragma once
// What the heads-up display reads and calls of the player's records and operations: the
// attuned spells, the weapon in hand, level, experience, free points, the healing herbs, and
// the change events it follows while it is open. The player operations set it; tests set a
// fake. Until it is set the display shows none of these.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace tharnvale {

struct HudIcon {
    std::string atlas;
    std::string name;
};

class IHudPlayer {
public:
    virtual ~IHudPlayer() = default;

    // The current character's attuned spell ids as stored (-1 for an empty slot); any length.
    virtual std::vector<int> AttunedSpells() = 0;
    // The spell definition's icon; none for an id without definition.
    virtual std::optional<HudIcon> SpellIcon(int spellId) = 0;
    virtual void ExecuteSpell(int spellId) = 0;

    // The weapon slot in hand, 10 to 12, and its weapon's icon (none: the slot is empty).
    virtual int CWSlot() = 0;
    virtual std::optional<HudIcon> CurrentWeaponIcon() = 0;

    virtual int Level() = 0;
    virtual float percentExp() = 0;
    virtual int FreePoints() = 0;

    // A shield in its slot that the weapon in hand lets the player raise.
    virtual bool CanBlockShield() = 0;

    // Count of an item in the inventory, and paying some of it.
    virtual int CheckConsume(unsigned itemId) = 0;
    virtual void PayConsumeItem(unsigned itemId, int count) = 0;
    // The player's character: its events locked (a cut-scene, a fall) and its healing action.
    virtual bool CurrentlyEventsLocked() = 0;
    virtual void ExecuteHealing() = 0;

    virtual engine::Event<>& InventoryChanged() = 0;
    virtual engine::Event<>& SpellsAttuned() = 0;
    virtual engine::Event<>& CurrentWeaponChanged() = 0;
    virtual engine::Event<int>& GoldChangedVal() = 0;
    virtual engine::Event<>& LevelChanged() = 0;
    virtual engine::Event<>& ExpChanged() = 0;
    // The character calculator's.
    virtual engine::Event<>& StatsUpdated() = 0;

    static IHudPlayer* Current() { return current_; }
    static void Set(IHudPlayer* player) { current_ = player; }

private:
    static inline IHudPlayer* current_ = nullptr;
};

}  // namespace tharnvale
