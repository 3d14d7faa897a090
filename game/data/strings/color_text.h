#pragma once
// A colour as text: r#g#b#a, each channel in the general form with up to seven significant
// digits and '.' as the decimal point, whatever the machine's locale.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace tharnvale {

std::string SerializeColor(const engine::Color& color);
// Exactly four finite numbers; nullopt (and the reason) otherwise.
std::optional<engine::Color> ParseColor(std::string_view text, std::string* error = nullptr);

}  // namespace tharnvale
