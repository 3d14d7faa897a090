/*
 * Tests 128-bit identifiers and their text form. Ids are drawn from a seeded generator or from the
 * system, and a shared helper checks the shape of their text. Parsing is tested both ways: good
 * text must give the expected bytes and come back in lower case, and malformed text must give an
 * empty optional.
 */
#include "engine/core/text/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/random.h"

namespace engine {
namespace {

// Lower-case 8-4-4-4-12 hex, version nibble 4, variant nibble 8 to b.
void ExpectVersion4Text(const std::string& text) {
    // ASSERT leaves the helper here on a wrong length, which keeps the fixed indexes 14 and 19
    // below within the text.
    ASSERT_EQ(text.size(), 36u) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-') << text;
        else
            EXPECT_NE(std::string("0123456789abcdef").find(text[i]), std::string::npos) << text;
    }
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1 characters come before it),
    // and index 19 is the first of the fourth.
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
}

TEST(Guid, SeededIdsAreVersion4AndRepeatPerSeed) {
    // Two generators with one seed are drawn from in step, so each pair of ids must be equal.
    Random a(11);
    Random b(11);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const Guid id = Guid::NewGuid(a);
        ExpectVersion4Text(id.ToString());
        EXPECT_EQ(id, Guid::NewGuid(b));
        seen.insert(id.ToString());
    }
    // The set drops duplicates, so a size of 200 means that no id came up twice.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Guid, SystemIdsAreVersion4AndDiffer) {
    const Guid first = Guid::NewGuid();
    const Guid second = Guid::NewGuid();
    ExpectVersion4Text(first.ToString());
    ExpectVersion4Text(second.ToString());
    EXPECT_NE(first, second);
}

TEST(Guid, TextMapsToBytesInReadingOrder) {
    const auto id = Guid::Parse("00112233-4455-6677-8899-AaBbCcDdEeFf");
    ASSERT_TRUE(id.has_value());
    // The bytes follow the text from left to right in every group, unlike GUID layouts that store
    // the first three groups with their low byte first.
    const std::array<std::uint8_t, 16> expected{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    EXPECT_EQ(id->bytes(), expected);
    EXPECT_EQ(id->ToString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Guid::Parse(id->ToString()), id);
}

TEST(Guid, DefaultIsNil) {
    EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid, ParseRejectsMalformedText) {
    // The entries with a moved hyphen, an underscore, a stray letter or a space still have 36
    // characters, so a length check alone would let them through.
    const std::string_view bad[] = {
        "",
        "00112233-4455-6677-8899-aabbccddeef",    // short
        "00112233-4455-6677-8899-aabbccddeeff0",  // long
        "{00112233-4455-6677-8899-aabbccddeeff}",
        "00112233445566778899aabbccddeeff",
        "001122334-455-6677-8899-aabbccddeeff",  // hyphen moved
        "00112233-4455-6677-8899_aabbccddeeff",
        "00112233-4455-6677-8899-aabbccddeefg",
        "00112233-4455-6677-8899-aabbccddee f",
        "0011223-44455-6677-8899-aabbccddeeff",
    };
    for (const auto text : bad) EXPECT_EQ(Guid::Parse(text), std::nullopt) << text;
}

}  // namespace
}  // namespace engine
