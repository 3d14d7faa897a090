/*
 * Creation fills a CharacterCreation with fixed values around the caller's guid and name, taking
 * its equipment from ThirteenSlots.
 */
#pragma once
// Small characters to store, built as the creation flow builds them.

#include <string>
#include <vector>

#include "game/progression/character_creation.h"

namespace tharnvale::testing {

// Indexes 0 and 10 are filled; the rest hold "-1".
inline std::vector<std::string> ThirteenSlots() {
    std::vector<std::string> slots(13, "-1");
    slots[0] = "20001_0_1_0a000001";
    slots[10] = "10001_2_1_0a00000a";
    return slots;
}

inline CharacterCreation Creation(std::string guid, std::string name) {
    CharacterCreation c;
    c.guid = std::move(guid);
    c.name = std::move(name);
    // Reads c.name, so it must follow the move above.
    c.wrapperData = "appearance of " + c.name;
    c.equiped = ThirteenSlots();
    c.inventory = {"31115_0_3_0b000001", "40001_1_1_0b000002"};
    c.characteristics = {10, 11, 12, 13, 14, 15, 16, 17};
    c.level = 4;
    c.spells = {5, 9};
    return c;
}

}  // namespace tharnvale::testing
