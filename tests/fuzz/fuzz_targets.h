#pragma once
// Every parser of data from outside the program, as one entry point each that takes any
// bytes. A target returns normally for every input; a crash, a sanitizer report or a broken
// round trip (reported by abort) is a fault. The same targets run in two ways: over their
// seed corpus and its mutations as a test (corpus_test.cpp, in every build, the sanitizer
// build included), and under libFuzzer when the build has it (libfuzzer/main.cpp).

#include <span>
#include <string_view>

namespace tharnvale::fuzz {

struct FuzzTarget {
    const char* name;  // also the folder of its seeds under tests/fuzz/corpus/
    void (*run)(std::string_view input);
};

std::span<const FuzzTarget> FuzzTargets();

// Ends the process when a property the targets check does not hold.
void Require(bool holds, const char* what);

}  // namespace tharnvale::fuzz
