/*
 * Runs typed character names through CheckCharacterName and compares the verdict, the trimmed name
 * and the error text. One table covers names at and just past the limit of 24 code points, control
 * characters and malformed UTF-8; a second test looks for a telling word in each refusal.
 */
#include "game/data/strings/character_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tharnvale {
namespace {

struct NameCase {
    std::string typed;
    std::string name;  // what is kept after trimming
    bool ok;
};

TEST(CharacterNameTest, TrimsThenChecksEncodingEmptinessLengthAndControls) {
    const std::string max(24, 'a');
    // 24 two-byte letters: counted as code points, not bytes.
    std::string accented;
    // Each letter takes two bytes, so the result is 48 bytes long and would fail a limit counted
    // in bytes.
    for (int i = 0; i < 24; ++i) accented += "\xC3\xA9";
    const NameCase cases[] = {
        {"Ann", "Ann", true},
        {"Bo", "Bo", true},
        {"  Ann \t", "Ann", true},
        {"Ann Bo", "Ann Bo", true},
        {max, max, true},
        {accented, accented, true},
        {"\xE5\xA4\xA9\xE5\x9C\xB0", "\xE5\xA4\xA9\xE5\x9C\xB0", true},
        {"", "", false},
        {" \t\r\n", "", false},
        {max + "a", max + "a", false},
        {accented + "e", accented + "e", false},
        {"An\x01n", "An\x01n", false},
        {"An\x7Fn", "An\x7Fn", false},
        {"An\xC2\x85n", "An\xC2\x85n", false},  // NEL, a C1 control
        {"An\nn", "An\nn", false},
        {"An\xFFn", "An\xFFn", false},
        {"\xC3", "\xC3", false},
        {"\xED\xA0\x80", "\xED\xA0\x80", false},  // a surrogate
    };
    for (const NameCase& c : cases) {
        const CharacterNameCheck check = CheckCharacterName(c.typed);
        EXPECT_EQ(check.ok(), c.ok) << '"' << c.typed << "\": " << check.error;
        // The trimmed name comes back for refused input too, with any bad bytes still in it.
        EXPECT_EQ(check.name, c.name) << c.typed;
        EXPECT_EQ(check.error.empty(), c.ok) << c.typed;
    }
}

TEST(CharacterNameTest, EachRefusalNamesItsCause) {
    EXPECT_NE(CheckCharacterName(" ").error.find("empty"), std::string::npos);
    EXPECT_NE(CheckCharacterName(std::string(25, 'x')).error.find("24"), std::string::npos);
    // The tab must stand between letters: at either end it would be trimmed away and the name
    // accepted.
    EXPECT_NE(CheckCharacterName("a\tb").error.find("control"), std::string::npos);
    EXPECT_NE(CheckCharacterName("a\xFF").error.find("UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace tharnvale
