/*
 * Tests NumberText in both directions, text to number and number to text. Hand-written tables pin
 * which texts each parser accepts and which give an empty optional, and sweeps over the float
 * range then format a value, parse the text again and compare it with the start. Where the text
 * may carry fewer digits than the value, the comparison allows for the lost digits instead of
 * asking for equality. The shared case list run here is also run under a comma-decimal locale, so
 * a case added to it must hold in both settings.
 */
#include "engine/core/text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "number_text_cases.h"

namespace engine {
namespace {

TEST(NumberText, FormatsAndReadsBackEveryCase) {
    number_text_cases::CheckAllCases();
}

// Whitespace around the number and one leading sign are accepted, and leading zeros stay decimal,
// so "007" is 7. The rest of the text must be digits: "1e3" and "1.0" are refused although their
// values are whole. The last two rows lie one step outside the long long range and must come back
// empty, not wrapped or clamped.
TEST(NumberText, ParseIntAcceptsOnlyWholeDecimalIntegers) {
    struct Case {
        std::string_view text;
        std::optional<long long> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {"007", 7},
        {"  7 \t", 7},
        {"\n-3\r\n", -3},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"--5", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"a12", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::ParseInt(c.text), c.value);
    }
}

// 2147483648 fits a long long, so ParseInt would accept it; the narrower range has to be enforced
// on top of the syntax.
TEST(NumberText, ParseInt32RejectsValuesOutsideInt) {
    EXPECT_EQ(NumberText::ParseInt32("2147483647"), 2147483647);
    EXPECT_EQ(NumberText::ParseInt32("-2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ(NumberText::ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(NumberText::ParseInt32("-2147483649"), std::nullopt);
    EXPECT_EQ(NumberText::ParseInt32(" +100 "), 100);
    EXPECT_EQ(NumberText::ParseInt32("abc"), std::nullopt);
}

// The two ends of the range differ: 1e400 is too large and gives no value, while -1e-400 is too
// small and gives a zero that keeps its sign.
TEST(NumberText, ParseDoubleKeepsDoublePrecisionAndRange) {
    EXPECT_EQ(NumberText::ParseDouble("0.1"), 0.1);
    EXPECT_EQ(NumberText::ParseDouble("-11.62"), -11.62);
    EXPECT_EQ(NumberText::ParseDouble("1e40"), 1e40);  // too large for a float, not a double
    EXPECT_EQ(NumberText::ParseDouble("1e400"), std::nullopt);
    EXPECT_EQ(NumberText::ParseDouble("1,5"), std::nullopt);
    const auto tiny = NumberText::ParseDouble("-1e-400");
    ASSERT_TRUE(tiny.has_value());
    // -0.0 compares equal to 0.0, so the sign needs the signbit check of its own.
    EXPECT_EQ(*tiny, 0.0);
    EXPECT_TRUE(std::signbit(*tiny));
}

TEST(NumberText, ParseFloatKeepsTheSignOfZero) {
    const auto negative = NumberText::ParseFloat("-0");
    ASSERT_TRUE(negative.has_value());
    EXPECT_TRUE(std::signbit(*negative));
    const auto tiny = NumberText::ParseFloat("-1e-50");
    ASSERT_TRUE(tiny.has_value());
    EXPECT_TRUE(std::signbit(*tiny) && *tiny == 0.0f);
}

TEST(NumberText, ParseFloatReadsNaN) {
    const auto nan = NumberText::ParseFloat(" NaN ");
    ASSERT_TRUE(nan.has_value());
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(*nan));
}

// Decimals of up to seven digits across the whole exponent range, both layouts and the
// switch between them: each must come back as the very same float.
TEST(NumberText, SevenDigitDecimalsReadBackAsTheSameFloat) {
    for (int exponent = -44; exponent <= 38; ++exponent) {
        // The step gives 101 mantissas for each exponent. The "- 6" places a seven-digit mantissa
        // at the loop's exponent, so 9999101 at exponent 38 becomes 9999101e32, about 1e39.
        for (long long mantissa = 1; mantissa <= 9999999; mantissa += 99991) {
            const std::string decimal =
                NumberText::FormatInt(mantissa) + "e" + NumberText::FormatInt(exponent - 6);
            const auto value = NumberText::ParseFloat(decimal);
            // The ends of the sweep leave the float range: 1e-50 reads as zero and 1e39 is too
            // large. Those have no round trip to check.
            if (!value || *value == 0 || std::isinf(*value)) continue;
            const std::string text = NumberText::FormatFloat(*value);
            SCOPED_TRACE(decimal + " -> " + text);
            EXPECT_EQ(NumberText::ParseFloat(text), *value);
            EXPECT_EQ(NumberText::ParseFloat("-" + text), -*value);
        }
    }
}

// Floats picked across every binade: the text is the value to seven significant digits.
TEST(NumberText, AnyFloatReadsBackWithinSevenSignificantDigits) {
    // The patterns run from the smallest subnormal to just below 0x7f800000, which is infinity, so
    // each value is positive and finite. A binade holds 8388608 patterns and the step is 102947,
    // which gives about 81 samples in each.
    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 7919 * 13) {
        const float value = std::bit_cast<float>(bits);
        const std::string text = NumberText::FormatFloat(value);
        SCOPED_TRACE(text);
        const auto back = NumberText::ParseFloat(text);
        ASSERT_TRUE(back.has_value());
        // Seven digits do not always single out one float, nine are needed for that, so closeness
        // is checked and not equality.
        EXPECT_TRUE(number_text_cases::WithinSevenDigits(*back, value)) << *back;
    }
}

TEST(NumberText, FixedTextReadsBackWithinHalfTheLastDecimal) {
    const double values[] = {0.0, 0.004, -0.41, 1.29, -11.62, 99.995, 12345.678, -987.6543};
    for (const double value : values) {
        for (int decimals = 0; decimals <= 4; ++decimals) {
            const std::string text = NumberText::FormatFixed(value, decimals, 2);
            SCOPED_TRACE(text);
            const auto back = NumberText::ParseDouble(text);
            ASSERT_TRUE(back.has_value());
            // With 0 decimals the bound is 0.5, and -0.41 may read back as zero, 0.41 away. The
            // 1e-12 covers double rounding for ties such as 99.995 at two decimals.
            EXPECT_LE(std::fabs(*back - value), 0.5 * std::pow(10.0, -decimals) + 1e-12);
            // 12345.678 is the value that would show a thousands separator.
            EXPECT_EQ(text.find(','), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace engine
