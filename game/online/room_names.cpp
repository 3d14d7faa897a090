/*
 * Writes a sign's position, character name and character id into a room name, and reads position
 * and summoner back. Each coordinate goes out through Number with one chosen separator and comes
 * in through ReadNumber, which takes either, so writer and reader need not share a locale. The id
 * is written but not returned by the reader.
 */
#include "game/online/room_names.h"

#include <cmath>
#include <locale>
#include <vector>

#include "engine/core/text/number_text.h"

namespace tharnvale {
namespace {

constexpr int kDecimals = 1;
constexpr int kIntegerDigits = 2;
constexpr std::size_t kParts = 5;

std::string Number(float value, char separator) {
    std::string text = engine::NumberText::FormatFixed(value, kDecimals, kIntegerDigits);
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

std::optional<float> ReadNumber(std::string_view part) {
    std::string text(part);
    // Either culture's separator; never both, never a group separator.
    std::size_t separators = 0;
    // Commas are folded to points before counting, so "12,3" parses as 12.3, while "1,234.5"
    // becomes "1.234.5", counts two separators and is refused.
    for (char& c : text) {
        if (c == ',') c = '.';
        if (c == '.') ++separators;
    }
    if (separators > 1) return std::nullopt;
    const std::optional<float> value = engine::NumberText::ParseFloat(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

char DeviceDecimalSeparator() {
    try {
        // std::locale("") throws when the environment names a locale the system does not have,
        // hence the catch.
        const char point = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
        // Any separator but a comma becomes a point, because ReadNumber understands only these
        // two.
        return point == ',' ? ',' : '.';
    } catch (const std::exception&) {
        return '.';
    }
}

std::string FormatRoomName(const engine::Vector3& position, const std::string& characterName,
                           const std::string& characterId, char decimalSeparator) {
    return Number(position.x, decimalSeparator) + "_" + Number(position.y, decimalSeparator) + "_" +
           Number(position.z, decimalSeparator) + "_" + characterName + "_" + characterId;
}

std::string FormatRoomName(const engine::Vector3& position, const std::string& characterName,
                           const std::string& characterId) {
    return FormatRoomName(position, characterName, characterId, DeviceDecimalSeparator());
}

std::optional<SummonRoomName> ReadRoomName(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = name.find('_', at);
        // The last part runs to the end of the text. Empty parts are kept, so "a__b" gives three
        // and an empty name gives one.
        parts.push_back(name.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (parts.size() < kParts) return std::nullopt;
    const std::optional<float> x = ReadNumber(parts[0]), y = ReadNumber(parts[1]),
                               z = ReadNumber(parts[2]);
    if (!x || !y || !z) return std::nullopt;
    return SummonRoomName{{*x, *y, *z}, std::string(parts[3])};
}

}  // namespace tharnvale
