/*
 * Draws random bytes from the kernel with getrandom, and SecureRandomHex writes them as text.
 */
#include "engine/core/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {

void FillSecureRandom(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        // One call may deliver fewer bytes than asked, so the loop goes on from `filled`; an
        // interrupting signal merely repeats the call.
        const ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "tharnvale: getrandom failed: %s\n", std::strerror(errno));
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::string SecureRandomHex(std::size_t size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::vector<unsigned char> bytes(size);
    FillSecureRandom(bytes.data(), bytes.size());
    std::string text;
    text.reserve(2 * size);
    for (unsigned char b : bytes) {
        // The high half comes first: byte 0xa7 becomes "a7".
        text += kHex[b >> 4];
        text += kHex[b & 0x0f];
    }
    return text;
}

}  // namespace engine
