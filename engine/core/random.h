#pragma once
// Seeded pseudo-random numbers that are the same on every machine and standard library: a
// PCG32 generator (64-bit state, 32-bit output) with every derived value computed here in
// plain integer and float arithmetic, never through the std distributions, whose outputs are
// left to each library.

#include <array>
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed) { Seed(seed); }

    // Restarts the sequence; the same seed always gives the same sequence.
    void Seed(std::uint64_t seed);

    std::uint32_t NextUInt32();

    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform between the two bounds, both included; the bounds may come in either order.
    float Range(float min, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [0, 1): never 1, so a test "draw < chance" with chance 1 always passes.
    float Fraction() { return FractionOf(NextUInt32()); }
    // The fraction that 32 random bits give: their top 24 bits over 2^24.
    static float FractionOf(std::uint32_t bits) {
        return static_cast<float>(bits >> 8u) / 16777216.0f;
    }

    // Uniform over the solid ball and the disc of radius 1.
    std::array<float, 3> InsideUnitSphere();
    std::array<float, 2> InsideUnitCircle();

    bool operator==(const Random&) const = default;

private:
    std::uint64_t state_ = 0;
};

}  // namespace engine
