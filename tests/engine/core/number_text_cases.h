#pragma once
// Number text cases shared by the plain tests and the ones run under a comma-decimal locale:
// the same table must give the same text in both.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/core/text/number_text.h"

namespace engine::number_text_cases {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

struct FloatCase {
    float value;
    std::string_view text;
    // Floats with a decimal form of at most seven digits must read back bit for bit; the
    // others only to seven significant digits.
    bool readsBackExactly = true;
};

inline constexpr std::array kFloatCases{
    FloatCase{1.0f, "1"},
    FloatCase{0.5f, "0.5"},
    FloatCase{0.65f, "0.65"},
    FloatCase{0.2f, "0.2"},
    FloatCase{0.1f, "0.1"},
    FloatCase{0.25f, "0.25"},
    FloatCase{-2.5f, "-2.5"},
    FloatCase{1.0f / 3.0f, "0.3333333", false},
    FloatCase{100.0f, "100"},
    FloatCase{1234567.0f, "1234567"},
    FloatCase{9999999.0f, "9999999"},
    FloatCase{12345678.0f, "1.234568E+07", false},
    FloatCase{10000000.0f, "1E+07"},
    FloatCase{-12345678.0f, "-1.234568E+07", false},
    FloatCase{1e38f, "1E+38"},
    FloatCase{0.0001f, "0.0001"},
    FloatCase{0.00012345f, "0.00012345"},
    FloatCase{0.00001f, "1E-05"},
    FloatCase{0.000012345f, "1.2345E-05"},
    FloatCase{-0.00001f, "-1E-05"},
    FloatCase{1e-30f, "1E-30"},
    FloatCase{1e-40f, "9.999946E-41"},  // subnormal: the float itself is 9.99994610e-41
    FloatCase{0.0f, "0"},
    FloatCase{-0.0f, "0"},  // a minus sign only for values below zero
    FloatCase{kInf, "Infinity"},
    FloatCase{-kInf, "-Infinity"},
};

struct FixedCase {
    double value;
    int decimals;
    int minIntegerDigits;
    std::string_view text;
};

inline constexpr std::array kFixedCases{
    // "0.00": skin tone and position coordinates.
    FixedCase{0.654f, 2, 1, "0.65"},
    FixedCase{-0.41, 2, 1, "-0.41"},
    FixedCase{1.29, 2, 1, "1.29"},
    FixedCase{-11.62, 2, 1, "-11.62"},
    FixedCase{0.5, 2, 1, "0.50"},
    FixedCase{-0.5, 2, 1, "-0.50"},
    FixedCase{7.0, 2, 1, "7.00"},
    FixedCase{1234567.891, 2, 1, "1234567.89"},
    // Exact ties round away from zero; near-ties follow the binary value.
    FixedCase{0.125, 2, 1, "0.13"},
    FixedCase{-0.125, 2, 1, "-0.13"},
    FixedCase{2.675f, 2, 1, "2.67"},  // 2.67499995...
    FixedCase{2.675, 2, 1, "2.67"},   // 2.67499999...
    FixedCase{1.005f, 2, 1, "1.00"},  // 1.00499999...
    FixedCase{0.995f, 2, 1, "1.00"},  // 0.99500000476..., carries into the units
    FixedCase{2.5, 0, 1, "3"},
    FixedCase{-2.5, 0, 1, "-3"},
    FixedCase{0.5, 0, 1, "1"},
    FixedCase{0.49, 0, 1, "0"},
    // Below zero but rounding to zero keeps its sign; negative zero itself does not.
    FixedCase{-0.001, 2, 1, "-0.00"},
    FixedCase{-0.0, 2, 1, "0.00"},
    FixedCase{0.0, 2, 1, "0.00"},
    // "00.0": room names.
    FixedCase{12.34f, 1, 2, "12.3"},
    FixedCase{-5.67f, 1, 2, "-05.7"},
    FixedCase{300.01f, 1, 2, "300.0"},
    FixedCase{9.96f, 1, 2, "10.0"},
    // "00.00": experience percent.
    FixedCase{5.5, 2, 2, "05.50"},
    FixedCase{45.678f, 2, 2, "45.68"},
    FixedCase{100.0, 2, 2, "100.00"},
    FixedCase{0.0, 2, 2, "00.00"},
    // "#.00" and "#".
    FixedCase{0.5, 2, 0, ".50"},
    FixedCase{12.5, 2, 0, "12.50"},
    FixedCase{0.3, 0, 0, "0"},
    // Far ends of the double range.
    FixedCase{1e20, 2, 1, "100000000000000000000.00"},
    FixedCase{5e-324, 2, 1, "0.00"},
    FixedCase{-5e-324, 2, 1, "-0.00"},
    FixedCase{static_cast<double>(kNaN), 2, 1, "NaN"},
    FixedCase{static_cast<double>(-kInf), 2, 1, "-Infinity"},
};

struct IntCase {
    long long value;
    std::string_view text;
};

inline constexpr std::array kIntCases{
    IntCase{0, "0"},
    IntCase{7, "7"},
    IntCase{-1, "-1"},
    IntCase{23121, "23121"},
    IntCase{std::numeric_limits<long long>::max(), "9223372036854775807"},
    IntCase{std::numeric_limits<long long>::min(), "-9223372036854775808"},
};

// Texts the readers meet, with what they must give (nullopt: rejected).
struct FloatParseCase {
    std::string_view text;
    std::optional<float> value;
};

inline constexpr std::array kFloatParseCases{
    FloatParseCase{"1", 1.0f},
    FloatParseCase{"0.5", 0.5f},
    FloatParseCase{"-0.5", -0.5f},
    FloatParseCase{"+0.5", 0.5f},
    FloatParseCase{".5", 0.5f},
    FloatParseCase{"5.", 5.0f},
    FloatParseCase{"-.5", -0.5f},
    FloatParseCase{" \t1.5\r\n", 1.5f},
    FloatParseCase{"1e3", 1000.0f},
    FloatParseCase{"1E-05", 0.00001f},
    FloatParseCase{"1.234568E+07", 12345680.0f},
    FloatParseCase{"007.50", 7.5f},
    FloatParseCase{"Infinity", kInf},
    FloatParseCase{"+Infinity", kInf},
    FloatParseCase{"-Infinity", -kInf},
    FloatParseCase{"1e-50", 0.0f},  // below the smallest float: zero, as arithmetic would give
    FloatParseCase{"", std::nullopt},
    FloatParseCase{"   ", std::nullopt},
    FloatParseCase{"1,5", std::nullopt},
    FloatParseCase{"1,000", std::nullopt},
    FloatParseCase{"1.5.2", std::nullopt},
    FloatParseCase{".", std::nullopt},
    FloatParseCase{"-", std::nullopt},
    FloatParseCase{"+-1", std::nullopt},
    FloatParseCase{"--1", std::nullopt},
    FloatParseCase{"1e", std::nullopt},
    FloatParseCase{"1e+", std::nullopt},
    FloatParseCase{"e5", std::nullopt},
    FloatParseCase{"1.5f", std::nullopt},
    FloatParseCase{"1 .5", std::nullopt},
    FloatParseCase{"0x1p3", std::nullopt},
    FloatParseCase{"inf", std::nullopt},
    FloatParseCase{"infinity", std::nullopt},
    FloatParseCase{"-inf", std::nullopt},
    FloatParseCase{"nan", std::nullopt},
    FloatParseCase{"NAN", std::nullopt},
    FloatParseCase{"1e40", std::nullopt},  // beyond the largest float
    FloatParseCase{"\xC2\xA0"
                   "1",
                   std::nullopt},  // a no-break space is not ASCII whitespace
};

// Same bits, so NaN equals NaN and -0 differs from 0.
inline bool SameFloat(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : (a == b && std::signbit(a) == std::signbit(b));
}

// Half a unit in the seventh significant digit, plus the float's own rounding of the text.
inline bool WithinSevenDigits(float back, float value) {
    const double magnitude = std::fabs(static_cast<double>(value));
    const double tolerance =
        magnitude * (5e-7 + 0x1p-24) + std::numeric_limits<float>::denorm_min();
    return std::fabs(static_cast<double>(back) - static_cast<double>(value)) <= tolerance;
}

// Formats every table entry and reads it back. Shared so that a locale test checks exactly
// what the plain test checks.
inline void CheckAllCases() {
    for (const auto& c : kFloatCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::FormatFloat(c.value), c.text);
        const auto back = NumberText::ParseFloat(c.text);
        ASSERT_TRUE(back.has_value());
        if (c.readsBackExactly) {
            // Negative zero is written as plain zero and so reads back as +0.
            EXPECT_TRUE(SameFloat(*back, c.value == 0 ? 0.0f : c.value)) << *back;
        } else {
            EXPECT_TRUE(WithinSevenDigits(*back, c.value)) << *back;
            EXPECT_EQ(NumberText::FormatFloat(*back), c.text);
        }
    }
    for (const auto& c : kFixedCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::FormatFixed(c.value, c.decimals, c.minIntegerDigits), c.text);
        const auto back = NumberText::ParseDouble(c.text);
        ASSERT_TRUE(back.has_value());
        if (std::isfinite(c.value))
            EXPECT_LE(std::fabs(*back - c.value), 0.5 * std::pow(10.0, -c.decimals) + 1e-9);
        else
            EXPECT_TRUE(SameFloat(static_cast<float>(*back), static_cast<float>(c.value)));
    }
    for (const auto& c : kIntCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::FormatInt(c.value), c.text);
        EXPECT_EQ(NumberText::ParseInt(c.text), c.value);
    }
    for (const auto& c : kFloatParseCases) {
        SCOPED_TRACE(c.text);
        const auto parsed = NumberText::ParseFloat(c.text);
        ASSERT_EQ(parsed.has_value(), c.value.has_value());
        if (parsed) {
            EXPECT_TRUE(SameFloat(*parsed, *c.value)) << *parsed;
        }
    }
}

}  // namespace engine::number_text_cases
