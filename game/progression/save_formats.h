#pragma once
// The text forms of the values stored under a character's keys: the position, the known
// check points and beaten bosses, and the spell lists. They read the same under every
// device culture: numbers are written with '.' decimals, and a position turns its decimal
// points into '_'.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace tharnvale {

// "-0_41?1_29?-11_62": each coordinate rounded to two decimals, "?" between them. A
// coordinate that is not finite has no text form: none.
std::optional<std::string> MakePositionText(const engine::Vector3& position);
// The position a text describes, to the hundredth; none (and the reason) when it is not
// three fields of an integer part, "_" and two digits.
std::optional<engine::Vector3> ReadPositionText(std::string_view text,
                                                std::string* error = nullptr);

// The entries joined by `separator`.
std::string JoinInts(const std::vector<int>& values, char separator);
// Check-point and boss lists: integers joined by "_", which always begin with the
// placeholder 0. The empty text (a character stored without the list) reads as the
// placeholder alone; an entry that is not an integer refuses the text.
std::optional<std::vector<int>> ReadKeyList(std::string_view text, std::string* error = nullptr);

}  // namespace tharnvale
