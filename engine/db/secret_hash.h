#pragma once
// The one-way form in which a store keeps an identity's secret: SHA-256 (OpenSSL), and a
// comparison whose time does not depend on where two digests differ.

#include <string>
#include <string_view>

namespace engine::db {

// 32 bytes.
std::string Sha256(std::string_view bytes);
bool SameDigest(std::string_view a, std::string_view b);
// A secret as a credential carries it: 64 hexadecimal digits.
bool IsWellFormedSecret(std::string_view secret);

}  // namespace engine::db
