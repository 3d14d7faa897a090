#pragma once
// Whether this build runs under AddressSanitizer (GCC's and Clang's ways of saying so).
// Pools that keep freed blocks for reuse stand aside then, so the sanitizer sees every
// use after free.

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

}  // namespace engine
