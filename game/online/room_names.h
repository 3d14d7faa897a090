#pragma once
// A summon room's name, which carries its sign: "x_y_z_name_id", the sign's position in
// three numbers of the "00.0" pattern (at least two integer digits, one decimal, rounded),
// then the summoner's character name and character id, joined by "_".
//
// Numbers are written in the device's number culture: its decimal separator (a '.' or a ',')
// and '-' as the minus sign, so (12.34, -5.67, 300.01) is "12.3_-05.7_300.0_..." here and
// "12,3_-05,7_300,0_..." under a comma culture. Players of both cultures share one lobby, so
// a name is read with either separator. A name whose first three parts are not finite
// numbers, or that has fewer than five parts, is no sign's and reads as nothing.
//
// A character name may itself hold "_": the position still comes from the first three parts
// and the summoner shown is the part before the name's first "_".

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace tharnvale {

// The decimal separator of the device's number culture: the user's locale (LC_NUMERIC and
// LANG, as the C library reads them), '.' when it names none or cannot be loaded.
char DeviceDecimalSeparator();

std::string FormatRoomName(const engine::Vector3& position, const std::string& characterName,
                           const std::string& characterId, char decimalSeparator);
// With the device's separator.
std::string FormatRoomName(const engine::Vector3& position, const std::string& characterName,
                           const std::string& characterId);

struct SummonRoomName {
    engine::Vector3 position;
    std::string summoner;  // the fourth part
};

std::optional<SummonRoomName> ReadRoomName(std::string_view name);

}  // namespace tharnvale
