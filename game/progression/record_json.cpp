#include "game/progression/record_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/text/utf8.h"

namespace tharnvale {
namespace detail {

namespace {

// True when one of the eight bytes is not plain printable ASCII or is a quote or a
// backslash: such a word needs the byte-by-byte path.
bool NeedsEscapeOrCheck(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const std::uint64_t below20 = (word - 0x20 * kOnes) & ~word & kHighs;
    return ((word & kHighs) | below20 | hasZero(word ^ ('"' * kOnes)) |
            hasZero(word ^ ('\\' * kOnes))) != 0;
}

// The length of the leading part of `text` that is written as it is and needs no UTF-8
// check, measured in whole words.
std::size_t PlainPrefix(std::string_view text) {
    std::size_t pos = 0;
    while (pos + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + pos, sizeof word);
        if (NeedsEscapeOrCheck(word)) break;
        pos += 8;
    }
    return pos;
}

}  // namespace

void AppendText(std::string& out, std::string_view text) {
    // Most stored texts are plain ASCII: copied whole, with no check or escape.
    const std::size_t plain = PlainPrefix(text);
    if (plain > 0) {
        const std::string_view rest = text.substr(plain);
        if (std::all_of(rest.begin(), rest.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
            })) {
            out += '"';
            out += text;
            out += '"';
            return;
        }
    }
    if (!engine::IsValidUtf8(text)) {
        AppendText(out, engine::SanitizeUtf8(text));
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Plain runs are copied whole; only quotes, backslashes and control bytes are escaped.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += text[i];
        } else {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void AppendInteger(std::string& out, long long value) {
    std::array<char, 24> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), written.ptr);
}

void AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view digits(buffer.data(), static_cast<size_t>(written.ptr - buffer.data()));
    out += digits;
    if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

OrderedJson::const_iterator FindField(const OrderedJson& object, const char* name) {
    return object.find(name);
}

void WrongType(const std::string& path, std::string_view expected) {
    throw RecordError("field '" + path + "': expected " + std::string(expected));
}

}  // namespace detail
}  // namespace tharnvale
