/*
 * Checks the stored form of the settings and account records from both sides: what the encoders
 * write (field order, JSON types, escapes, float digits) and what the decoders accept, fill in or
 * refuse. A settings record is plain JSON text, while an account record is JSON wrapped in Base64,
 * so the tests unwrap or wrap that layer themselves to look at or forge its content. On failure
 * the decoders give an empty optional and put the reason in the string passed to them, and several
 * tests compare that reason word for word.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/text/base64.h"
#include "game/progression/record_codec.h"
#include "game/progression/record_json.h"
#include "store_fixtures.h"

namespace tharnvale {
namespace {

using ::testing::ElementsAre;

// Keys come out in the order the object holds them, so comparing the result checks the field order
// as well as the names.
std::vector<std::string> Keys(const OrderedJson& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The Base64 result is dereferenced unchecked, so this is only for text that the encoder has just
// written.
OrderedJson DecodedAccountJson(const AccountData& record) {
    return OrderedJson::parse(*engine::Base64Decode(EncodeAccountRecord(record)));
}

TEST(StoredRecords, SettingsRecordListsItsFieldsInOrderWithTheirDefaults) {
    const OrderedJson json = OrderedJson::parse(EncodeSettingsRecord(PlayerData()));
    // The whole text is compared, so adding, renaming or moving a settings field, or changing a
    // default, means changing this string too.
    EXPECT_EQ(json.dump(),
              R"({"BlendWeight":2,"CountMaxFps":60,"PostProccesing":1,"QualityLevel":0,)"
              R"("Resolution":2,"XCameraRotationSpeed":0.5,"YCameraRotationSpeed":0.5,)"
              R"("AutoLockCamera":true,"ViewedTUPP":false,"AutoLatestIntering":false,)"
              R"("RememberLatestIntering":2,"sfxVolume":1.0,"musicVolume":1.0,)"
              R"("ambientVolume":0.75,"interfaceVolume":0.75})");
    // Whole-valued floats keep their decimal point (1.0, not 1), which is what makes the parser
    // see sfxVolume as a float and BlendWeight as an integer.
    EXPECT_TRUE(json["BlendWeight"].is_number_integer());
    EXPECT_TRUE(json["sfxVolume"].is_number_float());
}

TEST(StoredRecords, AccountRecordFieldsAndTypesFollowTheStoredFormat) {
    AccountData record;
    const CharacterSlot slot = *BuildCharacterSlot(testing::Creation("g1", "Ann"), nullptr);
    record.AccountSlots.push_back({"g1", "Ann"});
    record.CharacterSlots.push_back(slot);
    const OrderedJson json = DecodedAccountJson(record);

    EXPECT_THAT(Keys(json),
                ElementsAre("MainGUID", "AccountSlots", "CharacterSlots", "CurrentCharacter"));
    // Only g1 was pushed, yet the stored list has two entries: the _ReservedSlot pair comes first.
    EXPECT_EQ(json["AccountSlots"].dump(),
              R"([{"key":"_ReservedSlot","value":"_ReservedSlot"},{"key":"g1","value":"Ann"}])");
    const std::vector<std::string> slotFields = {"key",
                                                 "atnsps",
                                                 "Characteristics",
                                                 "CharacterName",
                                                 "CharacterWrapperData",
                                                 "chGold",
                                                 "CWSlot",
                                                 "Equiped",
                                                 "slotsEq",
                                                 "gsps",
                                                 "Exp",
                                                 "Fp",
                                                 "LC",
                                                 "pg",
                                                 "Inventory",
                                                 "Level",
                                                 "ttc",
                                                 "dead",
                                                 "scene",
                                                 "pos",
                                                 "hp",
                                                 "kncp",
                                                 "bosses"};
    const OrderedJson& stored = json["CharacterSlots"][0];
    EXPECT_EQ(Keys(stored), slotFields);
    // A character that was never set is still written with the full field list, so no field is
    // left out for being empty.
    EXPECT_EQ(Keys(json["CurrentCharacter"]), slotFields);

    // The stored format mixes real JSON numbers with numbers kept as text; a field that moves from
    // one group to the other changes the format.
    for (const char* integer : {"dead", "scene", "hp"})
        EXPECT_TRUE(stored[integer].is_number_integer()) << integer;
    EXPECT_TRUE(stored["Characteristics"][0].is_number_integer());
    for (const char* text : {"chGold", "CWSlot", "Exp", "Fp", "LC", "pg", "Level", "kncp"})
        EXPECT_TRUE(stored[text].is_string()) << text;
    // Equipment is stored as key and value pairs whose key is the slot index as text. The fixture
    // fills slots 0 and 10 of thirteen, so the last one, 12, holds "-1".
    EXPECT_EQ(stored["Equiped"][12].dump(), R"({"key":"12","value":"-1"})");

    // The never-set current character: empty texts and lists, numbers 0.
    EXPECT_EQ(json["CurrentCharacter"]["dead"], 0);
    EXPECT_EQ(json["CurrentCharacter"]["hp"], 0);
    EXPECT_TRUE(json["CurrentCharacter"]["Equiped"].empty());
}

TEST(StoredRecords, RecordsReadBackEqualIncludingTextOutsideAsciiAndOddFloats) {
    AccountData account;
    account.AccountSlots.push_back({"g1", "Ærwyn ✦ 龍"});
    CharacterSlot slot = *BuildCharacterSlot(testing::Creation("g1", "Ærwyn ✦ 龍"), nullptr);
    slot.pos = "-0_41?1_29?-11_62";
    account.CharacterSlots.push_back(slot);
    const std::string stored = EncodeAccountRecord(account);
    // The Base64 text has to stay on one line, without wrapping.
    EXPECT_EQ(stored.find('\n'), std::string::npos);
    EXPECT_EQ(DecodeAccountRecord(stored, nullptr), account);

    PlayerData settings;
    settings.XCameraRotationSpeed = 0.3333f;
    settings.musicVolume = 0.1f;
    settings.Resolution = 3;
    const std::string text = EncodeSettingsRecord(settings);
    EXPECT_TRUE(OrderedJson::parse(text)["musicVolume"].is_number_float());
    // The float is written with the short digits that identify it, not the longer ones it has when
    // widened to double. The comma in the searched text proves that the digits stop after 0.3333.
    EXPECT_NE(text.find("\"XCameraRotationSpeed\":0.3333,"), std::string::npos) << text;
    EXPECT_EQ(DecodeSettingsRecord(text, nullptr), settings);
}

// A stored record nested far too deep is refused, never walked down to the stack's end.
TEST(StoredRecords, ARecordNestedFarTooDeepIsRefused) {
    // The brackets balance, so the text is well-formed JSON and its depth is the only ground for a
    // syntax-level refusal.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string error;
    EXPECT_FALSE(DecodeSettingsRecord(deep, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    // The same text behind Base64 shows that the depth limit holds for account records as well.
    EXPECT_FALSE(DecodeAccountRecord(engine::Base64Encode(deep), &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(StoredRecords, EveryFiniteFloatReadsBackAsWritten) {
    using Limits = std::numeric_limits<float>;
    // The edges of float: the largest values of both signs, the smallest normal and subnormal,
    // negative zero, and the neighbour of the maximum, which needs enough digits to stay distinct
    // from it. 16777217 is 2^24 + 1, which float cannot hold, so the value under test is already
    // 16777216.
    const float values[] = {
        Limits::max(),        -Limits::max(), Limits::min(),
        Limits::denorm_min(), -0.0f,          0.3f,
        16777217.0f,          1e-38f,         std::nextafter(Limits::max(), 0.0f)};
    for (const float v : values) {
        SCOPED_TRACE(v);
        PlayerData settings;
        settings.sfxVolume = v;
        std::string reason;
        const std::optional<PlayerData> back =
            DecodeSettingsRecord(EncodeSettingsRecord(settings), &reason);
        ASSERT_TRUE(back) << reason;
        EXPECT_EQ(back->sfxVolume, v);
        // Negative zero compares equal to zero, so the check above would pass even if the sign
        // were lost.
        EXPECT_EQ(std::signbit(back->sfxVolume), std::signbit(v));
    }
}

TEST(StoredRecords, TextsAreEscapedAndBytesThatAreNotUtf8AreReplaced) {
    AccountData account;
    account.MainGUID = "quote \" backslash \\ line\n tab\t bell\a";
    // Neither byte can occur in UTF-8. Each is replaced by its own U+FFFD on writing, because the
    // decoder refuses an account text that is not UTF-8; the name read back therefore differs from
    // the one stored.
    account.CurrentCharacter.CharacterName = "bad \xff\xfe end";
    const std::optional<AccountData> back =
        DecodeAccountRecord(EncodeAccountRecord(account), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->MainGUID, account.MainGUID);
    EXPECT_EQ(back->CurrentCharacter.CharacterName, "bad \uFFFD\uFFFD end");
}

TEST(StoredRecords, ATextIsEscapedWhereverTheByteStandsInIt) {
    struct Case {
        std::string_view byte;
        std::string_view written;
    };
    const Case cases[] = {
        {"\"", "\\\""},   {"\\", "\\\\"}, {"\n", "\\u000a"},        {"\x1f", "\\u001f"},
        {"\x7f", "\x7f"}, {" ", " "},     {"\xC3\xA9", "\xC3\xA9"}, {"\xff", "\uFFFD"},
    };
    for (const Case& c : cases) {
        // The 17 filler letters are split around the byte, so it stands at the start, at the end
        // and on both sides of the 8 and 16 byte marks. For at = 3 the key is three k, the byte,
        // then fourteen k.
        for (std::size_t at = 0; at <= 17; ++at) {
            KeyValSlot slot;
            slot.key = std::string(at, 'k') + std::string(c.byte) + std::string(17 - at, 'k');
            const std::string expected = "{\"key\":\"" + std::string(at, 'k') +
                                         std::string(c.written) + std::string(17 - at, 'k') +
                                         "\",\"value\":\"\"}";
            EXPECT_EQ(RecordToText(slot), expected) << ::testing::PrintToString(slot.key);
        }
    }
}

TEST(StoredRecords, OlderRecordsWithoutSomeFieldsReadWithTheDefaults) {
    const std::optional<PlayerData> settings =
        DecodeSettingsRecord(R"({"CountMaxFps":30,"SomethingNew":1})", nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->CountMaxFps, 30);
    EXPECT_EQ(settings->Resolution, 2);
}

TEST(StoredRecords, ASettingWithoutAFiniteValueDoesNotMakeTheRecordUnreadable) {
    PlayerData settings;
    settings.Resolution = 3;
    settings.ViewedTUPP = true;
    // JSON has no number for NaN or infinity, so these two settings come back as their defaults
    // while the others keep their stored values.
    settings.musicVolume = std::numeric_limits<float>::quiet_NaN();
    settings.sfxVolume = std::numeric_limits<float>::infinity();
    std::string reason;
    const std::optional<PlayerData> back =
        DecodeSettingsRecord(EncodeSettingsRecord(settings), &reason);
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(back->Resolution, 3);
    EXPECT_TRUE(back->ViewedTUPP);
    EXPECT_EQ(back->musicVolume, PlayerData().musicVolume);
    EXPECT_EQ(back->sfxVolume, PlayerData().sfxVolume);
}

TEST(StoredRecords, NumbersOutsideTheFieldsRangeAreRefused) {
    std::string reason;
    // 1e39 fits a double but exceeds the largest float, about 3.4e38. It is refused instead of
    // being read as infinity.
    EXPECT_FALSE(DecodeSettingsRecord(R"({"sfxVolume":1e39})", &reason));
    EXPECT_EQ(reason, "field 'PlayerData.sfxVolume': expected a number in range");
    // This is 2^64 - 1, the largest unsigned 64-bit value; it must not wrap round to a small or
    // negative number.
    EXPECT_FALSE(DecodeSettingsRecord(R"({"Resolution":18446744073709551615})", &reason));
    EXPECT_EQ(reason, "field 'PlayerData.Resolution': expected an integer in range");
}

TEST(StoredRecords, TextsThatAreNotTheRecordAreRefusedWithTheReason) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // The cases follow the layers of decoding: Base64, UTF-8, JSON syntax, then the fields. Field
    // errors give the path from the record type down, with list indexes, and a number written as
    // text, such as "-1" for dead, is not converted.
    const Case cases[] = {
        {"not base64!", "not Base64"},
        {engine::Base64Encode("\xff\xfe{}"), "not UTF-8"},
        {engine::Base64Encode("{\"MainGUID\":"), "not JSON"},
        {engine::Base64Encode(R"({"CharacterSlots":[{"dead":"-1"}]})"),
         "field 'AccountData.CharacterSlots[0].dead': expected an integer"},
        {engine::Base64Encode(R"({"AccountSlots":{}})"),
         "field 'AccountData.AccountSlots': expected a list"},
        {engine::Base64Encode("[]"), "field 'AccountData': expected an object"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(DecodeAccountRecord(c.text, &reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    std::string reason;
    // A fraction is refused, not cut down to 2.
    EXPECT_FALSE(DecodeSettingsRecord(R"({"Resolution":2.5})", &reason));
    EXPECT_EQ(reason, "field 'PlayerData.Resolution': expected an integer");
}

}  // namespace
}  // namespace tharnvale
