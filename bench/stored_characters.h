#pragma once
// The stored characters of the offline-write benchmarks: nine filled places and thirty items
// each, so that every save benchmark compares writes of one record shape.

#include <string>

#include "engine/core/text/number_text.h"
#include "game/progression/character_creation.h"

namespace tharnvale::bench {

inline std::string StoredCharacterGuid(int n) {
    return "0e5c7a1" + engine::NumberText::FormatInt(n) + "-4d2f-4b8e-9a61-3c2d1e0f9b7a";
}

inline CharacterCreation StoredCharacter(int n) {
    CharacterCreation c;
    c.guid = StoredCharacterGuid(n);
    c.name = "Character " + engine::NumberText::FormatInt(n);
    c.wrapperData = std::string(300, 'w');
    c.equiped.assign(13, "-1");
    for (int slot : {0, 1, 2, 3, 4, 5, 7, 10, 11})
        c.equiped[static_cast<size_t>(slot)] =
            "20001_2_1_0a0000" + engine::NumberText::FormatInt(10 + slot);
    for (int i = 0; i < 30; ++i)
        c.inventory.push_back("31115_0_3_0b0000" + engine::NumberText::FormatInt(10 + i));
    c.characteristics = {10, 11, 12, 13, 14, 15, 16, 17};
    c.level = 20;
    c.spells = {5, 9, 12};
    return c;
}

}  // namespace tharnvale::bench
