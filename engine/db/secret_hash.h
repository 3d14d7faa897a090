#pragma once
// The one-way form in which a store keeps an identity's secret: a verifier, salted and slow
// to test (libsodium's crypto_pwhash, Argon2id at its interactive limits), so that a copy of
// the store does not give the secrets away to a guessing machine. Stores made before kept a
// bare SHA-256 digest; such a digest is still accepted once, and the caller then replaces
// it with a verifier (the upgrade happens on the next good proof).

#include <string>
#include <string_view>

namespace engine::db {

// A secret as a credential carries it: 64 lower-case hexadecimal digits, not all one digit
// (a secret of one repeated digit is a placeholder, not a secret).
bool IsWellFormedSecret(std::string_view secret);

// A new verifier of the secret: text of at most 128 bytes, salted afresh each time.
std::string MakeVerifier(std::string_view secret);

enum class VerifierMatch {
    No,
    Yes,
    YesButOld,  // a bare SHA-256 digest of an older store matched: replace it
};
// Whether the stored verifier (or old digest) is the secret's; in time that does not depend
// on where a digest differs.
VerifierMatch CheckVerifier(std::string_view stored, std::string_view secret);

// The old form, kept for the one-time upgrade and its tests: 32 bytes.
std::string Sha256(std::string_view bytes);
bool SameDigest(std::string_view a, std::string_view b);

}  // namespace engine::db
