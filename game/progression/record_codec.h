#pragma once
// The stored texts of the two records: the settings record as its JSON text, the account
// record as standard Base64 of the UTF-8 bytes of its JSON text.

#include <optional>
#include <string>
#include <string_view>

#include "game/progression/account_data.h"
#include "game/progression/player_data.h"

namespace tharnvale {

std::string EncodeSettingsRecord(const PlayerData& record);
// None, with the reason in *error, when the text is not JSON of the record.
std::optional<PlayerData> DecodeSettingsRecord(std::string_view text, std::string* error);

std::string EncodeAccountRecord(const AccountData& record);
// None, with the reason in *error, when the text is not Base64, its bytes are not UTF-8, or
// they are not JSON of the record.
std::optional<AccountData> DecodeAccountRecord(std::string_view text, std::string* error);

}  // namespace tharnvale
