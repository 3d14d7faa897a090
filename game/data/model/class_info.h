#pragma once
// Result tables that turn a characteristic into a maximum, and the starting classes of the
// creation screen.

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/model/char_characteristics.h"

namespace tharnvale {

struct CharacterParameter {
    static constexpr size_t ResultCount = 100;

    int MultyPlicator = 1;
    std::string Name = "Parameter";
    // Indexed by a characteristic clamped to 0..99.
    std::vector<int> ResultValues = std::vector<int>(ResultCount, 0);

    // A table shorter than 100 entries reads 0 past its end.
    int ResultAt(int clampedValue) const {
        return clampedValue >= 0 && static_cast<size_t>(clampedValue) < ResultValues.size()
                   ? ResultValues[static_cast<size_t>(clampedValue)]
                   : 0;
    }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("MultyPlicator", s.MultyPlicator);
        v("Name", s.Name);
        v("ResultValues", s.ResultValues);
    }
};
THARNVALE_RECORD_JSON(CharacterParameter)

struct ClassInfo {
    // Counts, parallel to InvMetaItemsIds.
    std::vector<int> C_InvMetaItemsIds;
    tharnvale::CharCharacteristics CharCharacteristics;
    std::vector<std::uint32_t> InvMetaItemsIds;
    std::vector<int> LearnedSpells;
    std::vector<std::uint32_t> MetaItemIds;
    std::vector<std::uint32_t> previewMetaIds;
    std::string NameOfClass = "No Class Name";

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("NameOfClass", s.NameOfClass);
        v("CharCharacteristics", s.CharCharacteristics);
        v("MetaItemIds", s.MetaItemIds);
        v("previewMetaIds", s.previewMetaIds);
        v("InvMetaItemsIds", s.InvMetaItemsIds);
        v("C_InvMetaItemsIds", s.C_InvMetaItemsIds);
        v("LearnedSpells", s.LearnedSpells);
    }
};
THARNVALE_RECORD_JSON(ClassInfo)

}  // namespace tharnvale
