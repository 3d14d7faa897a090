/*
 * Writes positions and integer lists as the compact texts kept in storage, and reads them back
 * strictly. A position is split at '?' first and each field at '_' after that, so the two
 * separators never compete. Reading returns a whole value or none, with no partly filled result.
 */
#include "game/progression/save_formats.h"

#include <cmath>

#include "engine/core/text/number_text.h"
#include "game/data/strings/text_split.h"

namespace tharnvale {

namespace {

// Refuses the empty text as well, so "_41" has no valid integer part.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// For "-0_41" the sign is taken off first, leaving "0" and "41"; these give 0 + 41 * 0.01 = 0.41,
// and the sign is put back last.
std::optional<float> ReadCoordinate(std::string_view field) {
    const std::vector<std::string_view> parts = SplitText(field, '_');
    if (parts.size() != 2) return std::nullopt;
    std::string_view whole = parts[0];
    const bool negative = !whole.empty() && whole.front() == '-';
    if (negative) whole.remove_prefix(1);
    // A float's whole part has at most 39 digits.
    if (!AllDigits(whole) || whole.size() > 39 || parts[1].size() != 2 || !AllDigits(parts[1]))
        return std::nullopt;
    // Read as a float because up to 39 digits are let through, far more than a 32-bit integer
    // holds.
    const auto integer = engine::NumberText::ParseFloat(whole);
    const auto hundredths = engine::NumberText::ParseInt32(parts[1]);
    if (!integer || !hundredths) return std::nullopt;
    // The sign is read from the text, not the integer part, so that -0.41 stays negative.
    const float magnitude = *integer + static_cast<float>(*hundredths) * 0.01f;
    // 39 digits can still exceed the largest float, about 3.4e38.
    if (!std::isfinite(magnitude)) return std::nullopt;
    return negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<std::string> MakePositionText(const engine::Vector3& position) {
    const float coordinates[3] = {position.x, position.y, position.z};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(coordinates[i])) return std::nullopt;
        if (i > 0) text += '?';
        text += engine::NumberText::FormatFixed(coordinates[i], 2, 1);
    }
    // Runs over the finished text, so the decimal points of all three coordinates are turned at
    // once; '?' and '-' are left alone.
    for (char& c : text)
        if (c == '.' || c == ',') c = '_';
    return text;
}

std::optional<engine::Vector3> ReadPositionText(std::string_view text, std::string* error) {
    const std::vector<std::string_view> fields = SplitText(text, '?');
    if (fields.size() != 3) {
        if (error) *error = "not three coordinates";
        return std::nullopt;
    }
    float values[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<float> value = ReadCoordinate(fields[i]);
        if (!value) {
            if (error) *error = "coordinate '" + std::string(fields[i]) + "' is not N_NN";
            return std::nullopt;
        }
        values[i] = *value;
    }
    return engine::Vector3{values[0], values[1], values[2]};
}

// {0, 3, 7} with '_' gives "0_3_7", and an empty list gives the empty text.
std::string JoinInts(const std::vector<int>& values, char separator) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += separator;
        text += engine::NumberText::FormatInt(values[i]);
    }
    return text;
}

// Only the empty text gains the placeholder: "3_7" reads as {3, 7}.
std::optional<std::vector<int>> ReadKeyList(std::string_view text, std::string* error) {
    if (text.empty()) return std::vector<int>{0};
    std::vector<int> keys;
    for (std::string_view part : SplitText(text, '_')) {
        const std::optional<int> key = engine::NumberText::ParseInt32(part);
        if (!key) {
            if (error) *error = "entry '" + std::string(part) + "' is not an integer";
            return std::nullopt;
        }
        keys.push_back(*key);
    }
    return keys;
}

}  // namespace tharnvale
