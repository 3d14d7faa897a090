/*
 * Makes, parses and prints 16-byte ids. Both generators fill four 32-bit words and hand them to
 * FromRandomWords, which spreads them over the bytes and then overwrites the version and variant
 * bits. Parse and ToString share one hyphen layout, so text written by ToString reads back as an
 * equal id; Parse does not look at the version or variant bits.
 */
#include "engine/core/text/guid.h"

#include "engine/core/random.h"
#include "engine/core/secure_random.h"

namespace engine {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kTextLength = 36;

bool IsHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

std::optional<std::uint8_t> HexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

Guid Guid::FromRandomWords(const std::array<std::uint32_t, 4>& words) {
    std::array<std::uint8_t, 16> bytes{};
    // Shifting takes the low byte of a word first on every machine, so 0x44332211 becomes 11 22 33
    // 44 and a seeded id does not depend on byte order.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // variant 10xx
    return Guid(bytes);
}

Guid Guid::NewGuid() {
    std::array<std::uint32_t, 4> words{};
    FillSecureRandom(words.data(), sizeof(words));
    return FromRandomWords(words);
}

Guid Guid::NewGuid(Random& random) {
    std::array<std::uint32_t, 4> words{};
    for (auto& word : words) word = random.NextUInt32();
    return FromRandomWords(words);
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != kTextLength) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const auto value = HexValue(text[i]);
        if (!value) return std::nullopt;
        // The first digit of a pair ends up in the high half: "a7" takes the byte from 0 to 0x0a
        // to 0xa7.
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] << 4 | *value);
        ++nibble;
    }
    return Guid(bytes);
}

std::string Guid::ToString() const {
    std::string text;
    text.reserve(kTextLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // With the hyphens already written, these byte indices fall on text positions 8, 13, 18
        // and 23, as IsHyphenPosition expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHexDigits[bytes_[i] >> 4];
        text += kHexDigits[bytes_[i] & 0x0f];
    }
    return text;
}

}  // namespace engine
