/*
 * Writes integers and floating-point values as text. Non-finite values are answered first, because
 * DecimalDigits::Exact needs a finite one; the exact digits are then rounded once and laid out by
 * PlainText or ScientificText, which do no rounding of their own.
 */
#include "engine/core/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/text/decimal_digits.h"

namespace engine {
namespace {

constexpr int kGeneralPrecision = 7;
// More than a double has meaningful digits for; the bound keeps the digit positions in range.
constexpr int kMaxPatternDigits = 400;

std::optional<std::string> NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return std::nullopt;
}

std::string PlainText(const DecimalDigits& d, int decimals, int minIntegerDigits) {
    // pointPosition counts the digits left of the point: 2 for 12.5, but -2 for 0.00125, where
    // minIntegerDigits decides instead. DigitAt supplies the padding zeros.
    const int integerDigits = std::max(d.IsZero() ? 0 : d.pointPosition, minIntegerDigits);
    std::string out;
    if (d.negative) out += '-';
    for (int power = integerDigits - 1; power >= 0; --power) out += d.DigitAt(power);
    if (decimals > 0) {
        out += '.';
        for (int power = -1; power >= -decimals; --power) out += d.DigitAt(power);
    }
    // "#" of a value below one would otherwise leave nothing but the sign.
    if (integerDigits == 0 && decimals == 0) out += '0';
    return out;
}

// Needs at least one digit for front(); FormatFloat answers zero before it gets here.
std::string ScientificText(const DecimalDigits& d) {
    std::string out;
    if (d.negative) out += '-';
    out += d.digits.front();
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    const int exponent = d.ScientificExponent();
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

}  // namespace

std::string NumberText::FormatInt(long long value) {
    // The longest value takes 19 digits and a sign, so to_chars cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string NumberText::FormatFixed(double value, int decimals, int minIntegerDigits) {
    if (auto text = NonFiniteText(value)) return *text;
    decimals = std::clamp(decimals, 0, kMaxPatternDigits);
    const DecimalDigits rounded = DecimalDigits::Exact(value).RoundedToDecimals(decimals);
    return PlainText(rounded, decimals, std::clamp(minIntegerDigits, 0, kMaxPatternDigits));
}

std::string NumberText::FormatFloat(float value) {
    if (auto text = NonFiniteText(value)) return *text;
    // Negative zero compares equal too, and so loses its sign here.
    if (value == 0) return "0";
    const DecimalDigits rounded =
        DecimalDigits::Exact(value).RoundedToSignificant(kGeneralPrecision);
    // Taken after rounding, which can carry into a new digit: 0.0001f is stored as
    // 0.00009999999747..., exponent -5, but rounds to exponent -4 and prints as "0.0001".
    const int exponent = rounded.ScientificExponent();
    if (exponent < -4 || exponent >= kGeneralPrecision) return ScientificText(rounded);
    // 1.25 has three digits and pointPosition 1, so two decimals; 1200 has digits "12" and
    // pointPosition 4, and the -2 becomes 0.
    const int decimals =
        std::max(static_cast<int>(rounded.digits.size()) - rounded.pointPosition, 0);
    return PlainText(rounded, decimals, 1);
}

}  // namespace engine
