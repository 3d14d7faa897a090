#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and '=' padding. Decoding is strict:
// no whitespace, no missing padding and no stray bits in the last character, so every byte
// string has exactly one accepted text and decode(encode(x)) == x both ways round.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string Base64Encode(std::string_view bytes);

// nullopt for a length that is not a multiple of four, a character outside the alphabet,
// '=' anywhere but the last one or two places, or non-zero unused bits before the padding.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace engine
