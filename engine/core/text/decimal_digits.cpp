#include "engine/core/text/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

// A double is an integer times 2^(e-53); beyond this many fractional digits every digit of
// its decimal expansion is zero, so printing this many is exact and nothing is rounded.
int ExactFractionDigits(double magnitude) {
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    constexpr int kMaxFractionDigits = 1074;  // the smallest subnormal, 2^-1074
    return std::clamp(53 - exponent, 0, kMaxFractionDigits);
}

void StripZeros(DecimalDigits& d) {
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits.clear();
        d.pointPosition = 0;
        return;
    }
    d.digits.erase(0, first);
    d.pointPosition -= static_cast<int>(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

}  // namespace

DecimalDigits DecimalDigits::Exact(double value) {
    DecimalDigits result;
    result.negative = value < 0;
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return result;

    // 309 integer digits at most, the point, and the fraction.
    std::string text(320 + ExactFractionDigits(magnitude), '\0');
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                         std::chars_format::fixed, ExactFractionDigits(magnitude));
    text.resize(ec == std::errc{} ? static_cast<std::size_t>(end - text.data()) : 0);

    const auto point = text.find('.');
    result.pointPosition = static_cast<int>(point == std::string::npos ? text.size() : point);
    if (point != std::string::npos) text.erase(point, 1);
    result.digits = std::move(text);
    StripZeros(result);
    return result;
}

DecimalDigits DecimalDigits::KeepDigits(int kept) const {
    if (kept >= static_cast<int>(digits.size())) return *this;
    DecimalDigits result;
    result.negative = negative;
    if (kept < 0) return result;

    result.digits = digits.substr(0, static_cast<std::size_t>(kept));
    result.pointPosition = pointPosition;
    // Only the first dropped digit matters: a 5 there means at least half, so rounding on it
    // alone is half away from zero on the exact value.
    if (digits[static_cast<std::size_t>(kept)] >= '5') {
        auto it = result.digits.rbegin();
        for (; it != result.digits.rend() && *it == '9'; ++it) *it = '0';
        if (it != result.digits.rend()) {
            ++*it;
        } else {
            result.digits.insert(result.digits.begin(), '1');
            ++result.pointPosition;
        }
    }
    StripZeros(result);
    return result;
}

DecimalDigits DecimalDigits::RoundedToSignificant(int count) const {
    return KeepDigits(std::max(count, 1));
}

DecimalDigits DecimalDigits::RoundedToDecimals(int decimals) const {
    return KeepDigits(pointPosition + decimals);
}

char DecimalDigits::DigitAt(int power) const {
    const int index = pointPosition - 1 - power;
    if (index < 0 || index >= static_cast<int>(digits.size())) return '0';
    return digits[static_cast<std::size_t>(index)];
}

}  // namespace engine
