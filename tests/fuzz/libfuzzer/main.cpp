// libFuzzer entry for one target, chosen when the executable is built.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "../fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The lookup runs once, on the first input, and the static keeps the result for later calls.
    // An unknown name aborts there, so a misnamed build stops at once instead of running with no
    // target.
    static const tharnvale::fuzz::FuzzTarget* target = [] {
        for (const auto& t : tharnvale::fuzz::FuzzTargets())
            if (std::strcmp(t.name, THARNVALE_FUZZ_TARGET) == 0) return &t;
        std::fprintf(stderr, "no fuzz target named %s\n", THARNVALE_FUZZ_TARGET);
        std::abort();
        return static_cast<const tharnvale::fuzz::FuzzTarget*>(nullptr);
    }();
    target->run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
