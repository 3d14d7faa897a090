/*
 * Turns the settings and account records into their stored texts and back. Encoding cannot be
 * refused, while decoding passes through a chain of checks that stops at the first failure, gives
 * its reason and returns none. Both decoders end in ParseRecord, so nesting, syntax and field
 * types are judged alike for the two records.
 */
#include "game/progression/record_codec.h"

#include "engine/core/json_text.h"
#include "engine/core/text/base64.h"
#include "engine/core/text/utf8.h"
#include "game/progression/record_json.h"

namespace tharnvale {
namespace {

template <class R>
std::optional<R> ParseRecord(std::string_view text, const char* name, std::string* error) {
    // A record nested far deeper than any real one would take the stack with it.
    if (engine::JsonTooDeep(text)) {
        if (error) *error = "nested deeper than " + std::to_string(engine::kMaxJsonNesting) +
                            " levels";
        return std::nullopt;
    }
    // With exceptions switched off, the parser reports bad syntax as a discarded value.
    const OrderedJson json = OrderedJson::parse(text, nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    // A value of the wrong type or out of range throws from deep inside the nested fields; the
    // message carries the path, which starts with `name`.
    try {
        return RecordFromJson<R>(json, name);
    } catch (const RecordError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace

std::string EncodeSettingsRecord(const PlayerData& record) {
    return RecordToText(record);
}

std::optional<PlayerData> DecodeSettingsRecord(std::string_view text, std::string* error) {
    return ParseRecord<PlayerData>(text, "PlayerData", error);
}

std::string EncodeAccountRecord(const AccountData& record) {
    return engine::Base64Encode(RecordToText(record));
}

std::optional<AccountData> DecodeAccountRecord(std::string_view text, std::string* error) {
    const std::optional<std::string> bytes = engine::Base64Decode(text);
    if (!bytes) {
        if (error) *error = "not Base64";
        return std::nullopt;
    }
    // Checked apart from the parse so that damaged bytes get their own reason instead of "not
    // JSON".
    if (!engine::IsValidUtf8(*bytes)) {
        if (error) *error = "not UTF-8";
        return std::nullopt;
    }
    return ParseRecord<AccountData>(*bytes, "AccountData", error);
}

}  // namespace tharnvale
