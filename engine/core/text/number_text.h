#pragma once
// Numbers as text in the one culture the saved formats and the network use ("en-GB": '.' as
// the decimal point, '-' as the minus sign, no group separators), whatever locale the process
// runs under. Nothing here goes through printf, iostreams or strtod, all of which follow the
// global locale; std::to_chars and std::from_chars do not.
//
// Rounding is half away from zero on the exact binary value: 0.125 gives "0.13", while 2.675f
// is really 2.67499995... and gives "2.67".
//
// Negative values: a value below zero keeps its minus sign even when it rounds to zero
// (-0.001 with two decimals is "-0.00"); negative zero itself prints as plain zero ("0",
// "0.00"), so the sign never appears for a value that is not below zero.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct NumberText {
    // Decimal digits with a leading '-' when negative.
    static std::string FormatInt(long long value);

    // Optional ASCII whitespace, an optional '+' or '-', decimal digits, optional whitespace.
    // Empty text, other characters and values out of range give nullopt.
    static std::optional<long long> ParseInt(std::string_view text);
    static std::optional<int> ParseInt32(std::string_view text);

    // Exactly `decimals` digits after the point (none and no point when 0) and at least
    // `minIntegerDigits` before it, padded with leading zeros: the custom patterns "0.00"
    // (2, 1), "00.0" (1, 2) and "#.00" (2, 0, which writes 0.5 as ".50"). Both counts are
    // clamped to 0..400. NaN and the infinities print as for FormatFloat.
    static std::string FormatFixed(double value, int decimals, int minIntegerDigits = 1);

    // The shortest general form with at most 7 significant digits: plain notation when the
    // rounded value's decimal exponent is -4 to 6 (0.0001 to 9999999), otherwise d.ddddddE+XX
    // with the mantissa's trailing zeros dropped and at least two exponent digits
    // (12345678 -> "1.234568E+07", 0.00001 -> "1E-05"). NaN -> "NaN", the infinities ->
    // "Infinity" and "-Infinity". Seven digits always read back as the same float when the
    // float has a decimal form of seven digits or fewer (0.65f, 1234567.f).
    static std::string FormatFloat(float value);

    // Optional whitespace, an optional sign, digits with an optional '.' fraction (either side
    // of the point may be empty, not both), an optional exponent 'e' or 'E' with optional sign,
    // optional whitespace; or exactly "NaN", "Infinity", "+Infinity", "-Infinity". A ',' is
    // never accepted. Values too large for the type give nullopt; values too small for it give
    // zero with the text's sign.
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<double> ParseDouble(std::string_view text);
};

}  // namespace engine
