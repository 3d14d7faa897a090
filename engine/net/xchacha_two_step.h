#pragma once
// XChaCha20-Poly1305 in its two steps, for a stream of packets whose 24-byte nonces share
// their first 16 bytes and count in the last 8: the subkey of the shared part is made once
// (HChaCha20, MakeSubkey), then each packet is sealed or opened under it with
// ChaCha20-Poly1305 and its 8 bytes. The bytes are those of libsodium's one-step
// crypto_aead_xchacha20poly1305_ietf functions with the whole nonce, and either end may use
// either form.

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::net {

using XChaChaKey = std::array<std::uint8_t, 32>;
inline constexpr std::size_t kXChaChaNonceHead = 16;
inline constexpr std::size_t kXChaChaNonceTail = 8;
inline constexpr std::size_t kXChaChaTag = 16;

XChaChaKey MakeSubkey(const XChaChaKey& key, const std::uint8_t (&nonceHead)[kXChaChaNonceHead]);

// `out` holds plainSize + kXChaChaTag bytes.
void SealUnderSubkey(const XChaChaKey& subkey, const std::uint8_t (&nonceTail)[kXChaChaNonceTail],
                     const std::uint8_t* plain, std::size_t plainSize, const std::uint8_t* ad,
                     std::size_t adSize, std::uint8_t* out);

// `out` holds sealedSize - kXChaChaTag bytes; false (and `out` unspecified) when the bytes
// were not sealed so under this subkey.
bool OpenUnderSubkey(const XChaChaKey& subkey, const std::uint8_t (&nonceTail)[kXChaChaNonceTail],
                     const std::uint8_t* sealed, std::size_t sealedSize, const std::uint8_t* ad,
                     std::size_t adSize, std::uint8_t* out);

}  // namespace engine::net
