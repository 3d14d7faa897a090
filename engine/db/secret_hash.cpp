/*
 * Makes and tests the verifiers that stand in for secrets. MakeVerifier runs the slow salted hash,
 * and CheckVerifier tests a secret against either that text or an older 32-byte digest, using
 * Sha256 and SameDigest for the latter. A hash that cannot be computed aborts the process, so
 * callers get no half-made result.
 */
#include "engine/db/secret_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>

namespace engine::db {
namespace {

// CheckVerifier tells an old digest from a verifier by this length alone.
constexpr std::size_t kOldDigestBytes = 32;

void NeedSodium() {
    // A local static is initialised once even when several threads arrive together, so later calls
    // cost only a check.
    static const bool ready = [] {
        if (sodium_init() < 0) {
            std::fprintf(stderr, "tharnvale: libsodium cannot start\n");
            std::abort();
        }
        return true;
    }();
    (void)ready;
}

}  // namespace

bool IsWellFormedSecret(std::string_view secret) {
    if (secret.size() != 64) return false;
    for (char c : secret)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    // front() needs a non-empty text, which the length test above guarantees.
    return secret.find_first_not_of(secret.front()) != std::string_view::npos;
}

std::string MakeVerifier(std::string_view secret) {
    NeedSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        // Only a machine without the interactive limits' memory gets here.
        std::fprintf(stderr, "tharnvale: out of memory for a secret's verifier\n");
        std::abort();
    }
    return out;
}

VerifierMatch CheckVerifier(std::string_view stored, std::string_view secret) {
    if (stored.size() == kOldDigestBytes)
        return SameDigest(stored, Sha256(secret)) ? VerifierMatch::YesButOld : VerifierMatch::No;
    NeedSodium();
    // STRBYTES counts the closing NUL, so text this long cannot be a verifier.
    if (stored.size() >= crypto_pwhash_STRBYTES) return VerifierMatch::No;
    const std::string text(stored);  // the verifier is read as a C string
    return crypto_pwhash_str_verify(text.c_str(), secret.data(), secret.size()) == 0
               ? VerifierMatch::Yes
               : VerifierMatch::No;
}

std::string Sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        std::fprintf(stderr, "tharnvale: SHA-256 unavailable\n");
        std::abort();
    }
    return std::string(reinterpret_cast<const char*>(digest), size);
}

bool SameDigest(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads a.size() bytes from both sides, so the lengths must be compared first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace engine::db
