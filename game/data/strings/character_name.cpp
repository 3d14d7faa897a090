#include "game/data/strings/character_name.h"

#include "engine/core/text/utf8.h"

namespace tharnvale {

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

CharacterNameCheck CheckCharacterName(std::string_view typed) {
    while (!typed.empty() && Blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && Blank(typed.back())) typed.remove_suffix(1);
    CharacterNameCheck check;
    check.name = std::string(typed);
    if (!engine::IsValidUtf8(typed)) {
        check.error = "The name is not valid text";
        return check;
    }
    for (char c : typed)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            check.error = "The name has control characters";
            return check;
        }
    const size_t length = engine::Utf8Length(typed);
    if (length == 0)
        check.error = "The name is empty";
    else if (length > static_cast<size_t>(kPlayerTextMaxLength))
        check.error = "The name is longer than " + std::to_string(kPlayerTextMaxLength) + " letters";
    return check;
}

}  // namespace tharnvale
