#include "engine/core/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace engine {
namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimAsciiSpace(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}

// What the grammar check learns about a decimal number on the way; from_chars does the
// conversion but accepts forms the saved texts never use ("inf", "nan", no digits after 'e').
struct ScannedDecimal {
    bool valid = false;
    bool negative = false;
    // Decimal exponent of the first non-zero digit; only meaningful when hasNonZeroDigit.
    long long leadingExponent = 0;
    bool hasNonZeroDigit = false;
};

ScannedDecimal ScanDecimal(std::string_view text) {
    ScannedDecimal scan;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) scan.negative = text[i++] == '-';

    long long position = 0;  // decimal exponent of the digit at i
    const std::size_t integerStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::size_t integerDigits = i - integerStart;
    position = static_cast<long long>(integerDigits) - 1;
    for (std::size_t k = integerStart; k < i && !scan.hasNonZeroDigit; ++k, --position)
        if (text[k] != '0') {
            scan.hasNonZeroDigit = true;
            scan.leadingExponent = position;
        }

    std::size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        position = -1;
        const std::size_t fractionStart = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        fractionDigits = i - fractionStart;
        for (std::size_t k = fractionStart; k < i && !scan.hasNonZeroDigit; ++k, --position)
            if (text[k] != '0') {
                scan.hasNonZeroDigit = true;
                scan.leadingExponent = position;
            }
    }
    if (integerDigits + fractionDigits == 0) return scan;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        const std::size_t exponentStart = i;
        long long exponent = 0;
        constexpr long long kSaturation = 1'000'000;  // far beyond any double, cannot overflow
        for (; i < text.size() && IsDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), kSaturation);
        if (i == exponentStart) return scan;
        scan.leadingExponent += negativeExponent ? -exponent : exponent;
    }
    scan.valid = i == text.size();
    return scan;
}

template <typename T>
std::optional<T> ParseReal(std::string_view text) {
    text = TrimAsciiSpace(text);
    if (text == "NaN") return std::numeric_limits<T>::quiet_NaN();
    if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<T>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<T>::infinity();

    const ScannedDecimal scan = ScanDecimal(text);
    if (!scan.valid) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);  // from_chars takes '-' but not '+'

    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero as the arithmetic would; too large has no value to give.
        if (scan.hasNonZeroDigit && scan.leadingExponent < 0) return scan.negative ? -T{0} : T{0};
        return std::nullopt;
    }
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<long long> NumberText::ParseInt(std::string_view text) {
    text = TrimAsciiSpace(text);
    const bool explicitPlus = !text.empty() && text.front() == '+';
    if (explicitPlus) text.remove_prefix(1);  // from_chars takes '-' but not '+'
    // A digit must follow the one sign, so "+-5" and "--5" do not slip through from_chars.
    const std::size_t firstDigit = !explicitPlus && !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= firstDigit || !IsDigit(text[firstDigit])) return std::nullopt;

    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> NumberText::ParseInt32(std::string_view text) {
    const auto value = ParseInt(text);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<float> NumberText::ParseFloat(std::string_view text) {
    return ParseReal<float>(text);
}

std::optional<double> NumberText::ParseDouble(std::string_view text) {
    return ParseReal<double>(text);
}

}  // namespace engine
