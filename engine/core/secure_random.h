#pragma once
// Bytes from the kernel's cryptographic random source (getrandom(2)), for what must not be
// guessed or repeat between runs: account ids, secrets, character ids. Blocks only until the
// kernel's pool is first seeded at boot; a failure of the call itself is not recoverable
// and aborts with a message rather than handing out weak bytes.

#include <cstddef>
#include <string>

namespace engine {

void FillSecureRandom(void* buffer, std::size_t size);

// `size` random bytes written as lower-case hexadecimal (2 * size characters).
std::string SecureRandomHex(std::size_t size);

}  // namespace engine
