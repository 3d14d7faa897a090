/*
 * Checks, measures, cuts and converts UTF-8 text. The readers share DecodeAt and step forward by
 * the length it returns, which is at least one, so their loops end on bad input too. They differ
 * in what they do with an ill-formed part: IsValidUtf8 stops at it, Utf8Length and Utf8Truncate
 * count it as one, and SanitizeUtf8 and Utf8ToUtf16 write U+FFFD. AppendUtf8 is the encoder for
 * the opposite direction.
 */
#include "engine/core/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

// The flag is separate because U+FFFD can also stand well-formed in the input, so codePoint alone
// does not show an error.
struct Decoded {
    char32_t codePoint;  // kReplacement for an ill-formed subsequence
    std::size_t length;  // bytes taken, at least one
    bool valid;
};

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Decodes the sequence starting at text[pos]. The allowed range of the second byte depends on
// the lead byte; that is what excludes overlong forms, surrogates and values past U+10FFFF
// and makes the ill-formed part end exactly where the first unexpected byte starts.
Decoded DecodeAt(std::string_view text, std::size_t pos) {
    // pos must be below text.size(). Without the cast, a signed char would make bytes from 0x80 up
    // negative and break the range tests.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    // C0 and C1 could only begin overlong forms of values below 0x80, so they fall to the last
    // branch with stray continuation bytes and F5 to FF, and take one byte.
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        value = lead & 0x0Fu;
        // E0 80 to E0 9F would encode values below U+0800, and ED A0 to ED BF the surrogates.
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        value = lead & 0x07u;
        // F0 80 to F0 8F would encode values below U+10000, and F4 90 upwards values past
        // U+10FFFF.
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }

    for (std::size_t k = 1; k < length; ++k) {
        if (pos + k >= text.size()) return {kReplacement, k, false};
        const auto byte = static_cast<unsigned char>(text[pos + k]);
        const bool fits = k == 1 ? InRange(byte, secondLow, secondHigh) : InRange(byte, 0x80, 0xBF);
        // The byte that does not fit is left for the next call, as it may start a character: in E2
        // 41 the error takes one byte and the 'A' survives.
        if (!fits) return {kReplacement, k, false};
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = value << 6 | (byte & 0x3Fu);
    }
    return {value, length, true};
}

// Picks the shortest form but does not check c: callers must not pass a lone surrogate or a value
// above U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        // Runs of ASCII, most of any stored record, eight bytes at a time.
        while (pos + 8 <= text.size()) {
            std::uint64_t word = 0;
            // The copy works at any alignment, and byte order does not matter because the mask
            // only asks whether some byte has its high bit set.
            std::memcpy(&word, text.data() + pos, sizeof word);
            // pos stays at the start of the block; the steps below pass its ASCII bytes one by one
            // up to the sequence that stopped the run.
            if ((word & 0x8080808080808080ull) != 0) break;
            pos += 8;
        }
        if (pos >= text.size()) break;
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Decoded d = DecodeAt(text, pos);
        if (!d.valid) return false;
        pos += d.length;
    }
    return true;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += DecodeAt(text, pos).length;
    return count;
}

std::string_view Utf8Truncate(std::string_view text, std::size_t maxCodePoints) {
    std::size_t pos = 0;
    for (std::size_t count = 0; count < maxCodePoints && pos < text.size(); ++count)
        pos += DecodeAt(text, pos).length;
    return text.substr(0, pos);
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    // Only an estimate: a single bad byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = DecodeAt(text, pos);
        if (d.valid)
            out.append(text, pos, d.length);
        else
            AppendUtf8(out, kReplacement);
        pos += d.length;
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate without its partner uses up one unit only, so the unit after it is
        // still examined on its own.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            const char32_t high = unit - 0xD800u;
            const char32_t low = text[++i] - 0xDC00u;
            // Each half carries ten bits: D83D DE00 gives 0x3D and 0x200, joined to 0xF600, plus
            // 0x10000 is U+1F600.
            AppendUtf8(out, 0x10000 + (high << 10 | low));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = DecodeAt(text, pos);
        if (d.codePoint >= 0x10000) {
            // At most 0xFFFFF, since DecodeAt returns nothing above U+10FFFF, so the offset splits
            // into two ten-bit halves.
            const char32_t offset = d.codePoint - 0x10000;
            out += static_cast<char16_t>(0xD800 + (offset >> 10));
            out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            out += static_cast<char16_t>(d.codePoint);
        }
        pos += d.length;
    }
    return out;
}

}  // namespace engine
