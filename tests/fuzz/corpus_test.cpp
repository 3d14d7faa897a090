// Runs every fuzz target over its seed corpus and a fixed set of mutations of each seed, so
// that the faults fuzzing once found stay found in every build, the sanitizer one included.
// The mutations are drawn from a fixed seed: the run is the same every time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build_paths.h"
#include "fuzz_targets.h"

namespace tharnvale::fuzz {
namespace {

constexpr int kMutantsPerSeed = 250;

// Pieces that have broken readers before, spliced into the seeds.
const char* const kTokens[] = {"1e400",
                               "-1e400",
                               "[[[[[[[[",
                               "{{{{",
                               "\"",
                               "\\u0000",
                               "\xff",
                               "nan",
                               "1e-300",
                               "-0",
                               "3.4028235e+38",
                               "18446744073709551616",
                               "\n",
                               "#",
                               "_",
                               ",",
                               "-1"};

// A small xorshift generator and the edits it drives. The state must start non-zero: zero shifts
// and xors to zero, and every draw would then be 0.
struct Mutator {
    uint64_t state;
    uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

    // Works on its own copy, so each mutant starts from the plain seed, and its one to four edits
    // build on one another.
    std::string Mutate(std::string s) {
        const int edits = 1 + static_cast<int>(Below(4));
        for (int i = 0; i < edits; ++i) {
            // May equal the size, meaning the end of the string, which insert, erase and resize
            // all accept. The bit flip needs a real byte, so it clamps to the last one and skips
            // an empty string.
            const size_t at = Below(s.size() + 1);
            switch (Below(5)) {
                case 0:
                    if (!s.empty())
                        s[std::min(at, s.size() - 1)] ^= static_cast<char>(1 << Below(8));
                    break;
                case 1:
                    s.erase(at, Below(16));
                    break;
                case 2:
                    s.insert(at, kTokens[Below(std::size(kTokens))]);
                    break;
                case 3:
                    // The copied piece is a separate string, so inserting it back into s is sound.
                    s.insert(at, s.substr(Below(s.size() + 1), Below(32)));
                    break;
                default:
                    // Only ever shortens, since the position is at most the size; 0 empties the
                    // string for any edits still to come.
                    s.resize(at);
                    break;
            }
        }
        return s;
    }
};

std::vector<std::string> Seeds(const char* target) {
    const std::filesystem::path dir = std::filesystem::path(THARNVALE_FUZZ_CORPUS) / target;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified, and the mutations drawn for a seed depend on its place in
    // the list.
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

class CorpusTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(CorpusTest, EverySeedAndItsMutationsAreHandled) {
    const FuzzTarget& target = GetParam();
    const std::vector<std::string> seeds = Seeds(target.name);
    // An empty folder would otherwise pass without running anything.
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << target.name;
    // Shared by all seeds of a target, so adding or removing a file shifts the draws for the seeds
    // sorted after it.
    Mutator mutator{0x9e3779b97f4a7c15ull};
    for (const std::string& seed : seeds) {
        // There is no expectation to check here: a broken property goes through Require, which
        // prints it and aborts the whole test process.
        target.run(seed);
        for (int i = 0; i < kMutantsPerSeed; ++i) target.run(mutator.Mutate(seed));
    }
}

// Target names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, CorpusTest,
                         ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tharnvale::fuzz
