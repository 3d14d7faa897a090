#include "engine/core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// "a", "é" (2 bytes), "€" (3 bytes), "𐍈" (4 bytes).
constexpr std::string_view kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x90\x8D\x88";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

TEST(Utf8, ValidityFollowsTheShortestFormRules) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {kMixed, true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last code point
        {"\xEF\xBF\xBD", true},
        {"\xC0\x80", false},  // overlong NUL
        {"\xC1\xBF", false},
        {"\xE0\x80\x80", false},      // overlong three-byte
        {"\xF0\x80\x80\x80", false},  // overlong four-byte
        {"\xED\xA0\x80", false},      // surrogate U+D800
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},      // continuation without a lead
        {"\xE2\x82", false},  // cut short at the end
        {"\xC3"
         "A",
         false},
    };
    // Behind and before ASCII runs of every length around a word, the verdict is the same.
    for (const std::size_t run : {0, 1, 7, 8, 9, 16, 17}) {
        const std::string ascii(run, 'a');
        for (const auto& c : cases) {
            const std::string framed = ascii + std::string(c.bytes) + ascii;
            EXPECT_EQ(IsValidUtf8(framed), c.valid) << testing::PrintToString(framed);
        }
    }
}

TEST(Utf8, SanitizeReplacesEachIllFormedSubsequenceOnce) {
    const std::string r(kReplacement);
    struct Case {
        std::string_view bytes;
        std::string expected;
    };
    const Case cases[] = {
        {kMixed, std::string(kMixed)},
        {"a\xE2\x82", "a" + r},       // truncated sequence: one replacement
        {"\xE2\x82z", r + "z"},       // the byte that breaks it is kept
        {"\xC0\x80", r + r},          // a lead that never starts a sequence
        {"\xED\xA0\x80", r + r + r},  // surrogates are cut at the second byte
        {"\xF0\x90\x80x", r + "x"},
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"x\x80\x80y", "x" + r + r + "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const std::string clean = SanitizeUtf8(c.bytes);
        EXPECT_EQ(clean, c.expected);
        EXPECT_TRUE(IsValidUtf8(clean));
        EXPECT_EQ(Utf8Length(c.bytes), Utf8Length(clean));
    }
}

TEST(Utf8, LengthCountsCodePoints) {
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_EQ(Utf8Length("abc"), 3u);
    EXPECT_EQ(Utf8Length(kMixed), 4u);
}

TEST(Utf8, TruncateKeepsWholeCodePoints) {
    struct Case {
        std::string_view text;
        std::size_t max;
        std::string_view expected;
    };
    const Case cases[] = {
        {kMixed, 0, ""},
        {kMixed, 1, "a"},
        {kMixed, 2, "a\xC3\xA9"},
        {kMixed, 3, "a\xC3\xA9\xE2\x82\xAC"},
        {kMixed, 4, kMixed},
        {kMixed, 100, kMixed},
        {"\xE2\x82\xACuro", 1, "\xE2\x82\xAC"},
        {"\xE2\x82xyz", 1, "\xE2\x82"},  // an ill-formed part counts as one
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " max " + std::to_string(c.max));
        EXPECT_EQ(Utf8Truncate(c.text, c.max), c.expected);
    }
}

TEST(Utf8, Utf16RoundTripsAllPlanes) {
    const std::u16string utf16 = u"a\u00E9\u20AC\U00010348";
    EXPECT_EQ(Utf8ToUtf16(kMixed), utf16);
    EXPECT_EQ(Utf8FromUtf16(utf16), kMixed);
    EXPECT_EQ(Utf8FromUtf16(Utf8ToUtf16("\xF4\x8F\xBF\xBF")), "\xF4\x8F\xBF\xBF");
}

TEST(Utf8, Utf16ConversionReplacesBrokenInput) {
    const std::string r(kReplacement);
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"\xD800", r},  // high surrogate at the end
        {u"\xD800"
         u"a",
         r + "a"},
        {u"\xDC00", r},            // low surrogate alone
        {u"\xDC00\xD800", r + r},  // pair in the wrong order
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;

    EXPECT_EQ(Utf8ToUtf16("a\xE2\x82"), u"a\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
}

}  // namespace
}  // namespace engine
