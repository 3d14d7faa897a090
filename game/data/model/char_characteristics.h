#pragma once
// A character's level and its eight characteristics. Values are kept raw, since item bonuses
// push them past the limits and must come off again exactly; rules read them clamped.

#include <vector>

#include "game/data/json/json_fields.h"

namespace tharnvale {

class CharCharacteristics {
public:
    CharCharacteristics() = default;
    CharCharacteristics(int level, std::vector<int> parameters);

    int Level = 1;
    std::vector<int> characterParameters;
    int LenghtParams = 0;

    // Clamped to 0..99; an index the array does not reach reads as 0.
    int GetParameterValue(int index) const;
    // Raw changes, never clamped. An index past the end grows the array (new entries 0) so
    // that adding and removing stay exact inverses; a negative index changes nothing.
    void AddParams(int index, int addValue);
    void RemoveParams(int index, int removeValue);
    std::vector<int> GetAllParameters() const { return characterParameters; }

    bool operator==(const CharCharacteristics&) const = default;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("Level", s.Level);
        v("characterParameters", s.characterParameters);
    }

private:
    void Change(int index, long long delta);
};

void from_json(const Json& j, CharCharacteristics& c);
void to_json(Json& j, const CharCharacteristics& c);

}  // namespace tharnvale
