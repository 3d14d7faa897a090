// The two-step form of XChaCha20-Poly1305 both ends of a channel use is the standard one:
// what it seals, libsodium's one-step functions open, and the other way round, at lengths
// around ChaCha20's 64-byte blocks; an altered byte or another nonce tail does not open.

#include "engine/net/xchacha_two_step.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <vector>

namespace engine::net {
namespace {

TEST(XChaChaTwoStep, SealsAndOpensAsTheOneStepForm) {
    ASSERT_GE(sodium_init(), 0);
    XChaChaKey key;
    randombytes_buf(key.data(), key.size());
    std::uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    randombytes_buf(nonce, sizeof nonce);
    std::uint8_t head[kXChaChaNonceHead], tail[kXChaChaNonceTail];
    std::memcpy(head, nonce, sizeof head);
    std::memcpy(tail, nonce + sizeof head, sizeof tail);
    const XChaChaKey subkey = MakeSubkey(key, head);
    const std::uint8_t ad[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

    for (const std::size_t size : {0u, 1u, 63u, 64u, 65u, 300u}) {
        SCOPED_TRACE(size);
        // Never an empty vector's null data: libsodium's arguments are declared non-null.
        std::vector<std::uint8_t> plain(size + 1);
        randombytes_buf(plain.data(), plain.size());
        plain.pop_back();
        std::vector<std::uint8_t> twoStep(size + kXChaChaTag), oneStep(size + kXChaChaTag);
        SealUnderSubkey(subkey, tail, plain.data(), size, ad, sizeof ad, twoStep.data());
        unsigned long long sealedSize = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(oneStep.data(), &sealedSize, plain.data(), size,
                                                   ad, sizeof ad, nullptr, nonce, key.data());
        EXPECT_EQ(twoStep, oneStep);

        std::vector<std::uint8_t> opened(size + 1);
        ASSERT_TRUE(OpenUnderSubkey(subkey, tail, oneStep.data(), oneStep.size(), ad, sizeof ad,
                                    opened.data()));
        EXPECT_EQ(std::vector<std::uint8_t>(opened.begin(), opened.end() - 1), plain);
        unsigned long long openedSize = 0;
        EXPECT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(opened.data(), &openedSize, nullptr,
                                                             twoStep.data(), twoStep.size(), ad,
                                                             sizeof ad, nonce, key.data()),
                  0);

        std::vector<std::uint8_t> altered = oneStep;
        altered[size / 2] ^= 0x01;
        EXPECT_FALSE(OpenUnderSubkey(subkey, tail, altered.data(), altered.size(), ad, sizeof ad,
                                     opened.data()));
        std::uint8_t otherTail[kXChaChaNonceTail];
        std::memcpy(otherTail, tail, sizeof otherTail);
        otherTail[0] ^= 0x01;
        EXPECT_FALSE(OpenUnderSubkey(subkey, otherTail, oneStep.data(), oneStep.size(), ad,
                                     sizeof ad, opened.data()));
    }
    EXPECT_FALSE(OpenUnderSubkey(subkey, tail, nullptr, kXChaChaTag - 1, ad, sizeof ad, nullptr))
        << "a packet shorter than its tag opened";
}

}  // namespace
}  // namespace engine::net
