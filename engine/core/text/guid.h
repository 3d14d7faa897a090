#pragma once
// 128-bit random identifiers (version 4, RFC 4122 variant) that name characters and, by their
// first eight hex digits, item instances. The text form is the 36-character hyphenated one in
// lower case: xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Random;

class Guid {
public:
    // The nil id, all bits zero.
    Guid() = default;
    explicit Guid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // From the kernel's cryptographic random source: account and character ids must be neither
    // guessed nor repeated between runs.
    static Guid NewGuid();
    // From a seeded generator, so tests and replays get the same ids.
    static Guid NewGuid(Random& random);

    // The hyphenated 36-character form in either case; anything else gives nullopt.
    static std::optional<Guid> Parse(std::string_view text);

    std::string ToString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Guid&) const = default;

private:
    static Guid FromRandomWords(const std::array<std::uint32_t, 4>& words);

    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace engine
