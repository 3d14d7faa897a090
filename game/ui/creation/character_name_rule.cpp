#include "game/ui/creation/character_name_rule.h"

#include "engine/core/text/utf8.h"
#include "game/data/strings/character_name.h"

namespace tharnvale {

CreationNameCheck CheckCreationName(std::string_view typed) {
    const CharacterNameCheck check = CheckCharacterName(typed);
    CreationNameCheck out;
    out.name = check.name;
    // An empty or short name reads as too short, whatever else the check says of it.
    if (engine::Utf8Length(check.name) <= 3) {
        out.error = "Please use more than 3 letters";
        out.title = "Short Nickname";
        return out;
    }
    if (!check.ok()) {
        out.error = check.error;
        out.title = "Nickname";
    }
    return out;
}

}  // namespace tharnvale
