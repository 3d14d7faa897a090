/*
 * Keeps a character's gold in range and fills the spell lists from text. Gold arithmetic runs in
 * 64 bits and passes through one clamp before it is stored. Both spell setters parse the whole
 * list first and assign only on success.
 */
#include "game/data/model/char_info.h"

#include <algorithm>
#include <limits>

#include "engine/core/text/number_text.h"

namespace tharnvale {

CharInfo::CharInfo() {
    // A std::array of int has no initial values of its own, so the slots would be indeterminate
    // without this.
    AttunedSpells.fill(None);
}

namespace {

int HeldInGoldRange(long long amount) {
    return static_cast<int>(std::clamp<long long>(amount, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void CharInfo::SetGold(int newMoney) {
    gold_ = HeldInGoldRange(newMoney);
}

void CharInfo::AddGold(int inComeGold) {
    gold_ = HeldInGoldRange(static_cast<long long>(gold_) + inComeGold);
}

bool CharInfo::Pay(int cost) {
    // With 30 gold and a cost of 50 the rest is -20, so nothing is stored; a cost of -50 gives 80.
    const long long rest = static_cast<long long>(gold_) - cost;
    if (rest < 0) return false;
    gold_ = HeldInGoldRange(rest);
    return true;
}

std::optional<std::vector<int>> ParseIntList(std::string_view text, std::string* error) {
    std::vector<int> values;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // For "4,7" the parts are "4" (start 0, comma 1) and "7" (start 2, no comma, last pass).
        // After a trailing comma start equals the text's size, which substr accepts, giving one
        // more, empty part.
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const auto value = engine::NumberText::ParseInt32(part);
        if (!value) {
            if (error) *error = "'" + std::string(part) + "' in the list is not an integer";
            return std::nullopt;
        }
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return values;
}

bool CharInfo::SetSpells(std::string_view spells, std::string* error) {
    if (spells.empty()) return true;
    auto values = ParseIntList(spells, error);
    if (!values) return false;
    CharacterSpells = std::move(*values);
    return true;
}

bool CharInfo::SetAttunedSpells(std::string_view spells, std::string* error) {
    if (spells.empty()) return true;
    auto values = ParseIntList(spells, error);
    if (!values) return false;
    // Checked before the copy, which would run past the fixed array if the list were longer.
    if (values->size() != AttunedSpells.size()) {
        if (error)
            *error = "an attuned spell list holds " + std::to_string(AttunedSpells.size()) +
                     " entries, not " + std::to_string(values->size());
        return false;
    }
    std::copy(values->begin(), values->end(), AttunedSpells.begin());
    return true;
}

}  // namespace tharnvale
