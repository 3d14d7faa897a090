#pragma once
// UTF-8 checks and conversions for text from players and the network. Well-formed means
// shortest forms only, no surrogate code points and nothing above U+10FFFF. Where a function
// replaces bad input, each maximal ill-formed subsequence becomes one U+FFFD (the usual
// practice, so "\xE2\x82" is one replacement and not two), and Utf8Length and Utf8Truncate
// count such a subsequence as one code point so that they agree with SanitizeUtf8.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

bool IsValidUtf8(std::string_view text);

std::size_t Utf8Length(std::string_view text);

// The longest prefix with at most maxCodePoints code points; never ends inside a sequence.
std::string_view Utf8Truncate(std::string_view text, std::size_t maxCodePoints);

std::string SanitizeUtf8(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace engine
