#include "engine/core/heap_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool hugePages = false;  // the kernel may back it with transparent huge pages
};

// The mappings of this process with what /proc says of their huge-page eligibility.
std::vector<Mapping> Mappings() {
    std::vector<Mapping> out;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            out.push_back({start, end, false});
        } else if (!out.empty() && line.rfind("THPeligible:", 0) == 0) {
            out.back().hugePages = line.find('1') != std::string::npos;
        }
    }
    return out;
}

const Mapping* MappingOf(const std::vector<Mapping>& mappings, const void* p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    for (const Mapping& m : mappings)
        if (m.start <= a && a < m.end) return &m;
    return nullptr;
}

bool TransparentHugePagesOnRequest() {
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(f, modes);
    return modes.find("[madvise]") != std::string::npos ||
           modes.find("[always]") != std::string::npos;
}

// Small objects made after the call (a game's bodies, components, transforms) land in the
// advised range, and keep landing there as the heap is used and given back.
TEST(HeapPages, ObjectsMadeAfterwardsLieInTheAdvisedRange) {
    const HeapPagesReport report = KeepHeapOnLargePages();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_FALSE(report.advised);
    EXPECT_FALSE(report.why.empty());
    GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
#endif
    if (!TransparentHugePagesOnRequest()) GTEST_SKIP() << "this kernel offers no huge pages";
    ASSERT_TRUE(report.advised) << report.why;
    EXPECT_GE(report.bytes, std::size_t{256} << 20);

    std::vector<std::unique_ptr<char[]>> made;
    for (int round = 0; round < 3; ++round) {
        // Enough to pass the heap's first megabytes, freed in part between rounds so later
        // objects reuse what earlier ones gave back.
        for (int i = 0; i < 20000; ++i) made.push_back(std::make_unique<char[]>(48 + i % 200));
        const std::vector<Mapping> mappings = Mappings();
        int outside = 0;
        for (size_t i = 0; i < made.size(); i += 97) {
            const Mapping* m = MappingOf(mappings, made[i].get());
            if (!m || !m->hugePages) ++outside;
        }
        EXPECT_EQ(outside, 0) << "round " << round;
        made.erase(made.begin(), made.begin() + static_cast<long>(made.size() / 2));
    }
}

}  // namespace
}  // namespace engine
