/*
 * Splits XChaCha20-Poly1305 into a key step and a packet step, so a caller whose nonces share
 * their first 16 bytes runs the key step once. MakeSubkey does the first; SealUnderSubkey and
 * OpenUnderSubkey do the second with the last 8 bytes. Nothing is kept between calls: storing the
 * subkey, and using each tail for one message only, is up to the caller.
 */
#include "engine/net/xchacha_two_step.h"

#include <sodium.h>

#include <cstring>

namespace engine::net {
namespace {

static_assert(kXChaChaNonceHead == crypto_core_hchacha20_INPUTBYTES);
static_assert(kXChaChaNonceHead + kXChaChaNonceTail ==
              crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kXChaChaTag == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(kXChaChaTag == crypto_aead_chacha20poly1305_ietf_ABYTES);

// ChaCha20-Poly1305's 12-byte nonce under the subkey: four zero bytes, then the tail.
void ShortNonce(const std::uint8_t (&tail)[kXChaChaNonceTail],
                std::uint8_t (&out)[crypto_aead_chacha20poly1305_ietf_NPUBBYTES]) {
    static_assert(crypto_aead_chacha20poly1305_ietf_NPUBBYTES == 4 + kXChaChaNonceTail);
    // This padding is the one XChaCha20-Poly1305 uses itself; another would no longer match the
    // one-step form.
    std::memset(out, 0, 4);
    std::memcpy(out + 4, tail, kXChaChaNonceTail);
}

}  // namespace

XChaChaKey MakeSubkey(const XChaChaKey& key, const std::uint8_t (&nonceHead)[kXChaChaNonceHead]) {
    XChaChaKey subkey;
    // The null selects the cipher's standard constants.
    crypto_core_hchacha20(subkey.data(), nonceHead, key.data(), nullptr);
    return subkey;
}

void SealUnderSubkey(const XChaChaKey& subkey, const std::uint8_t (&nonceTail)[kXChaChaNonceTail],
                     const std::uint8_t* plain, std::size_t plainSize, const std::uint8_t* ad,
                     std::size_t adSize, std::uint8_t* out) {
    std::uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    ShortNonce(nonceTail, nonce);
    // `out` needs room for plainSize plus the 16-byte tag.
    crypto_aead_chacha20poly1305_ietf_encrypt(out, nullptr, plain, plainSize, ad, adSize, nullptr,
                                              nonce, subkey.data());
}

bool OpenUnderSubkey(const XChaChaKey& subkey, const std::uint8_t (&nonceTail)[kXChaChaNonceTail],
                     const std::uint8_t* sealed, std::size_t sealedSize, const std::uint8_t* ad,
                     std::size_t adSize, std::uint8_t* out) {
    if (sealedSize < kXChaChaTag) return false;
    std::uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    ShortNonce(nonceTail, nonce);
    // The tag is checked here; when this is false, `out` holds no usable text. Otherwise it holds
    // sealedSize less 16 bytes.
    return crypto_aead_chacha20poly1305_ietf_decrypt(out, nullptr, nullptr, sealed, sealedSize, ad,
                                                     adSize, nonce, subkey.data()) == 0;
}

}  // namespace engine::net
