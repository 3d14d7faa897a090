/*
 * Stores characteristic values raw and clamps them only when read. AddParams and RemoveParams both
 * go through Change, which grows the array if needed and adds with saturation. Reading JSON ends
 * in the two-argument constructor, so the stored length matches the list just read.
 */
#include "game/data/model/char_characteristics.h"

#include <limits>
#include <utility>

#include "engine/core/math.h"
#include "game/data/index_vocabulary.h"

namespace tharnvale {
namespace {

// Sums of raw values saturate: bonuses on bonuses must not wrap around.
int SaturatingAdd(int a, long long b) {
    // Added in 64 bits because overflow in int is undefined: 2147483647 + 1 gives 2147483648 here
    // and is then held at 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace

// LenghtParams reads the member, not the moved-from argument, so characterParameters must stay
// declared before it.
CharCharacteristics::CharCharacteristics(int level, std::vector<int> parameters)
    : Level(level),
      characterParameters(std::move(parameters)),
      LenghtParams(static_cast<int>(characterParameters.size())) {}

int CharCharacteristics::GetParameterValue(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= characterParameters.size()) return 0;
    return engine::Mathf::Clamp(characterParameters[static_cast<size_t>(index)],
                                Characteristic::MinValue, Characteristic::MaxValue);
}

void CharCharacteristics::AddParams(int index, int addValue) {
    Change(index, addValue);
}

void CharCharacteristics::RemoveParams(int index, int removeValue) {
    // Widened before negating, since the negative of INT_MIN does not fit an int.
    Change(index, -static_cast<long long>(removeValue));
}

void CharCharacteristics::Change(int index, long long delta) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= characterParameters.size())
        characterParameters.resize(static_cast<size_t>(index) + 1, 0);
    int& value = characterParameters[static_cast<size_t>(index)];
    value = SaturatingAdd(value, delta);
}

void from_json(const Json& j, CharCharacteristics& c) {
    // Read into a temporary, so c stays untouched if ReadRecord throws.
    CharCharacteristics read;
    ReadRecord(j, read);
    c = CharCharacteristics(read.Level, std::move(read.characterParameters));
}

void to_json(Json& j, const CharCharacteristics& c) {
    WriteRecord(j, c);
}

}  // namespace tharnvale
