/*
 * Converts between bytes and base64 text, three bytes to four characters, by packing each group
 * into a 24-bit number and cutting it into six-bit values. SextetOf must mirror the order of
 * kAlphabet, as the encoder indexes the one and the decoder calls the other.
 */
#include "engine/core/text/base64.h"

#include <cstdint>

namespace engine {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::optional<std::uint32_t> SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+') return 62u;
    if (c == '/') return 63u;
    return std::nullopt;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    // Written straight into the sized text: records of a megabyte are encoded on every save.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* out = text.data();
    const std::size_t whole = bytes.size() - bytes.size() % 3;
    std::size_t i = 0;
    for (; i < whole; i += 3, out += 4) {
        const std::uint32_t group =
            std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | std::uint32_t{in[i + 2]};
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 0x3f];
        out[2] = kAlphabet[(group >> 6) & 0x3f];
        out[3] = kAlphabet[group & 0x3f];
    }
    // One or two bytes are left over. The unused places keep the '=' the text was filled with: the
    // single byte 'M' (0x4d) gives the values 19 and 16, so "TQ==".
    if (i < bytes.size()) {
        const bool two = bytes.size() - i == 2;
        const std::uint32_t group =
            std::uint32_t{in[i]} << 16 | (two ? std::uint32_t{in[i + 1]} << 8 : 0u);
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 0x3f];
        if (two) out[2] = kAlphabet[(group >> 6) & 0x3f];
    }
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // Empty text passes and decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        std::size_t padding = 0;
        // Only the last group may be padded. An '=' elsewhere reaches SextetOf and is refused
        // there.
        if (lastGroup) padding = text[i + 3] != '=' ? 0 : (text[i + 2] == '=' ? 2 : 1);

        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4 - padding; ++k) {
            const auto sextet = SextetOf(text[i + k]);
            if (!sextet) return std::nullopt;
            group |= *sextet << (18 - 6 * k);
        }
        const std::size_t count = 3 - padding;
        // Bits below the last whole byte must be zero, or two texts would give one result.
        if ((group & ((1u << (8 * padding)) - 1)) != 0) return std::nullopt;
        for (std::size_t k = 0; k < count; ++k)
            bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xff);
    }
    return bytes;
}

}  // namespace engine
