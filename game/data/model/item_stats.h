#pragma once
// The five arrays an item definition hands to the calculator and the item windows.

#include <array>
#include <cstddef>
#include <vector>

namespace tharnvale {

struct ItemStats {
    // [0] base pair (defences of wear and jewellery, attacks of a weapon), [1] bonus codes,
    // [2] additive values (balance, HP, MP, physical and magic attack), [3] characteristic
    // indices, [4] their amounts.
    static constexpr size_t BasePair = 0;
    static constexpr size_t BonusCodes = 1;
    static constexpr size_t AdditiveValues = 2;
    static constexpr size_t Characteristics = 3;
    static constexpr size_t Amounts = 4;

    std::array<std::vector<int>, 5> arrays;

    const std::vector<int>& operator[](size_t i) const { return arrays[i]; }
    std::vector<int>& operator[](size_t i) { return arrays[i]; }

    // Content may leave an array short; a missing entry counts as 0.
    int Value(size_t array, size_t index) const {
        const std::vector<int>& a = arrays[array];
        return index < a.size() ? a[index] : 0;
    }

    bool operator==(const ItemStats&) const = default;
};

}  // namespace tharnvale
