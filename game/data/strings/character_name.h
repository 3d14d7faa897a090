#pragma once
// The one check of a character's name, wherever a name comes in: blanks around it do not
// count, it has 1 to kPlayerTextMaxLength code points of valid text and no control
// characters. `name` is the trimmed name; `error` says why a name is refused.

#include <string>
#include <string_view>

namespace tharnvale {

inline constexpr int kPlayerTextMaxLength = 24;

struct CharacterNameCheck {
    std::string name;
    std::string error;
    bool ok() const { return error.empty(); }
};

CharacterNameCheck CheckCharacterName(std::string_view typed);

}  // namespace tharnvale
