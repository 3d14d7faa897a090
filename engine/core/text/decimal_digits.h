#pragma once
// The exact decimal value of a finite double as a digit string, and rounding of it half away
// from zero. The number text is built on this instead of the C library so that ties such as
// 0.125 round up and no digit depends on the process's locale or rounding mode.

#include <string>

namespace engine {

struct DecimalDigits {
    // Significant digits without leading or trailing zeros; empty for zero. The value is
    // 0.d1d2d3... x 10^pointPosition, so "125" with pointPosition 0 is 0.125.
    std::string digits;
    int pointPosition = 0;
    bool negative = false;  // true for every value below zero, also one that rounds to zero

    // |value| exactly; value must be finite.
    static DecimalDigits Exact(double value);

    bool IsZero() const { return digits.empty(); }
    // Decimal exponent of the leading digit in scientific form (1.25e-1 for 0.125).
    int ScientificExponent() const { return pointPosition - 1; }

    // Keeps at most `count` significant digits.
    DecimalDigits RoundedToSignificant(int count) const;
    // Keeps at most `decimals` digits after the decimal point.
    DecimalDigits RoundedToDecimals(int decimals) const;

    // The digit in the 10^power place ('0' outside the stored digits).
    char DigitAt(int power) const;

private:
    // Keeps the first `kept` stored digits, rounding half away from zero on the next one.
    DecimalDigits KeepDigits(int kept) const;
};

}  // namespace engine
