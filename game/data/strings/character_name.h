#pragma once
// The one rule for a character's name, wherever a name comes in (the creation window, the
// database client's creation, the `player create` script command). A name is trimmed of
// the blanks around it first (spaces, tabs, line breaks); what is left must be well-formed
// UTF-8, not empty, at most kPlayerTextMaxLength code points, and hold no control character
// (C0, DEL or C1), since every other signed-in player sees it as typed. The error is one
// short line in the player's words, empty when the name holds; callers show or log it.

#include <string>
#include <string_view>

namespace tharnvale {

// Code points of a character name, and the width labels of player-typed text cut to.
inline constexpr int kPlayerTextMaxLength = 24;

struct CharacterNameCheck {
    std::string name;   // trimmed of surrounding blanks
    std::string error;  // empty when the name is valid
    bool ok() const { return error.empty(); }
};

CharacterNameCheck CheckCharacterName(std::string_view typed);

}  // namespace tharnvale
