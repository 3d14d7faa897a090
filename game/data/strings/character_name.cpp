/*
 * Trims a typed name, copies what is left into the result, then tests it in a fixed order and
 * stops at the first rule it breaks, so at most one reason is reported. The tests read a view into
 * the caller's text, while the result owns its copy and outlives that text.
 */
#include "game/data/strings/character_name.h"

#include <cstdint>

#include "engine/core/text/utf8.h"

namespace tharnvale {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// C0 controls and DEL are single bytes; the C1 controls U+0080..U+009F are 0xC2 0x80..0x9F
// in well-formed text, which is all this is asked about.
bool HasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<std::uint8_t>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace

CharacterNameCheck CheckCharacterName(std::string_view typed) {
    CharacterNameCheck check;
    const std::string_view name = Trimmed(typed);
    check.name = std::string(name);
    // Validity is tested first because the control scan relies on well-formed text. A tab inside
    // the name survives the trim and is refused by that scan.
    if (!engine::IsValidUtf8(name))
        check.error = "the name is not valid UTF-8 text";
    else if (name.empty())
        check.error = "the name is empty";
    else if (engine::Utf8Length(name) > static_cast<std::size_t>(kPlayerTextMaxLength))
        check.error =
            "the name is longer than " + std::to_string(kPlayerTextMaxLength) + " characters";
    else if (HasControlCharacter(name))
        check.error = "the name holds a control character";
    return check;
}

}  // namespace tharnvale
