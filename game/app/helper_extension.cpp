/*
 * Converts a colour to and from four numbers joined by '#'; parsing yields either all four
 * channels or nothing, so a partly filled colour is not returned.
 */
#include "game/app/helper_extension.h"

#include <array>

#include "engine/core/text/number_text.h"

namespace tharnvale {

std::string HelperExtension::SerializeColor(const engine::Color& color) {
    using engine::NumberText;
    return NumberText::FormatFloat(color.r) + "#" + NumberText::FormatFloat(color.g) + "#" +
           NumberText::FormatFloat(color.b) + "#" + NumberText::FormatFloat(color.a);
}

std::optional<engine::Color> HelperExtension::ParseColor(std::string_view text) {
    std::array<float, 4> channels{};
    size_t start = 0;
    for (size_t i = 0; i < channels.size(); ++i) {
        const size_t end = text.find('#', start);
        const bool last = i + 1 == channels.size();
        // The last part, and no other, must have no '#' after it. "1#1#1" stops at i = 2, where no
        // separator is found, and "1#1#1#1#1" at i = 3, where one still is.
        if (last != (end == std::string_view::npos)) return std::nullopt;
        const std::string_view part =
            text.substr(start, last ? std::string_view::npos : end - start);
        const std::optional<float> value = engine::NumberText::ParseFloat(part);
        if (!value) return std::nullopt;
        channels[i] = *value;
        start = end + 1;
    }
    return engine::Color(channels[0], channels[1], channels[2], channels[3]);
}

}  // namespace tharnvale
