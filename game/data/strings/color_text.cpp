/*
 * Writes a colour as four numbers joined by '#' and reads it back by splitting at the same sign,
 * so both functions must keep the order r, g, b, a.
 */
#include "game/data/strings/color_text.h"

#include <cmath>

#include "engine/core/text/number_text.h"
#include "game/data/strings/text_split.h"

namespace tharnvale {

using engine::NumberText;

std::string SerializeColor(const engine::Color& color) {
    return NumberText::FormatFloat(color.r) + "#" + NumberText::FormatFloat(color.g) + "#" +
           NumberText::FormatFloat(color.b) + "#" + NumberText::FormatFloat(color.a);
}

std::optional<engine::Color> ParseColor(std::string_view text, std::string* error) {
    const auto parts = SplitText(text, '#');
    // SplitText keeps empty pieces, so "1#0#0#1#" counts five and is refused for its trailing '#'.
    if (parts.size() != 4) {
        if (error) *error = "colour '" + std::string(text) + "' needs four channels";
        return std::nullopt;
    }
    float channels[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const auto value = NumberText::ParseFloat(parts[i]);
        // A parsed infinity or NaN is refused too, but no range is checked here.
        if (!value || !std::isfinite(*value)) {
            if (error) *error = "colour channel '" + std::string(parts[i]) + "' is not a number";
            return std::nullopt;
        }
        channels[i] = *value;
    }
    return engine::Color(channels[0], channels[1], channels[2], channels[3]);
}

}  // namespace tharnvale
