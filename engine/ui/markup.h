#pragma once
// Inline text markup of labels: colour codes "[rrggbb]", "[rrggbbaa]", alpha "[aa]" and
// "[-]" (back to the previous colour), and the styles "[b]", "[i]", "[u]", "[s]", "[c]",
// "[sub]", "[sup]", "[url=...]" with their closing forms. Anything else in brackets is
// ordinary text.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Length of the markup tag starting at text[at], or 0 when there is none.
std::size_t MarkupTagLength(std::string_view text, std::size_t at);

// The text with every markup tag removed: what a label with markup on would draw.
std::string StripMarkup(std::string_view text);

}  // namespace engine
