/*
 * Turns an account, a character and an expiry into one line of signed text, and back again once
 * the signature holds. TicketSigner::Sign builds the payload and signs it with the secret half;
 * VerifyTicket needs only the public half, so it can run where the secret is not kept. The two
 * must agree on the prefix, the order of the fields and the rules of GoodPart, so change them
 * together.
 */
#include "engine/net/room_ticket.h"

#include <sodium.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/net/key_files.h"

namespace engine::net {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "THT1";
constexpr std::size_t kMaxPartBytes = 256;

// sodium_init gives 1 when the library is already running, so only a negative result is a failure.
void InitSodium() {
    if (sodium_init() < 0) std::abort();
}

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing zero: 3 bytes need room for 7 characters, and the last
    // is then dropped.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    if (text.empty()) return std::vector<std::uint8_t>();
    std::vector<std::uint8_t> out(text.size() / 2);
    std::size_t written = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at a character that is no digit and still returns
    // 0, so the end and the byte count must be checked too.
    if (sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written, &end) !=
            0 ||
        written != out.size() || end != text.data() + text.size())
        return std::nullopt;
    return out;
}

// A line break separates the payload's fields, so one inside a name would move the split that
// VerifyTicket makes.
bool GoodPart(std::string_view part) {
    return !part.empty() && part.size() <= kMaxPartBytes &&
           part.find_first_of("\n\r") == std::string_view::npos;
}

}  // namespace

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TicketSigner TicketSigner::Generate() {
    InitSodium();
    TicketSigner signer;
    crypto_sign_keypair(signer.public_.data(), signer.secret_.data());
    return signer;
}

TicketSigner::~TicketSigner() {
    sodium_memzero(secret_.data(), secret_.size());
}

std::optional<TicketSigner> TicketSigner::LoadOrCreate(const fs::path& dir, std::string* error) {
    InitSodium();
    // The callbacks take the secret first while libsodium takes the public key first, hence the
    // swapped arguments.
    const KeyFileKind kind{"ticket", "a ticket signing key file",
                           [](std::span<std::uint8_t> secret, std::span<std::uint8_t> pub) {
                               crypto_sign_keypair(pub.data(), secret.data());
                           },
                           [](std::span<const std::uint8_t> secret, std::span<std::uint8_t> pub) {
                               crypto_sign_ed25519_sk_to_pk(pub.data(), secret.data());
                           }};
    TicketSigner signer;
    if (!LoadOrCreateKeyFiles(dir, kind, signer.secret_, signer.public_, error))
        return std::nullopt;
    return signer;
}

std::string TicketSigner::Sign(const RoomTicket& ticket) const {
    if (!GoodPart(ticket.account) || !GoodPart(ticket.character)) return {};
    const std::string payload =
        ticket.account + "\n" + ticket.character + "\n" + std::to_string(ticket.expires);
    // The signature comes first, then the payload. Account "ann", character "Bo" and expiry 1000
    // make 11 payload bytes, 75 signed bytes and a ticket of 154 characters.
    std::vector<std::uint8_t> signedBytes(crypto_sign_BYTES + payload.size());
    unsigned long long size = 0;
    crypto_sign(signedBytes.data(), &size, reinterpret_cast<const unsigned char*>(payload.data()),
                payload.size(), secret_.data());
    return std::string(kPrefix) + Hex(signedBytes.data(), size);
}

const char* TicketCheckText(TicketCheck check) {
    switch (check) {
        case TicketCheck::Ok:
            return "a good ticket";
        case TicketCheck::Malformed:
            return "not a ticket";
        case TicketCheck::Forged:
            return "a ticket this server did not sign";
        case TicketCheck::Expired:
            return "an expired ticket";
    }
    return "not a ticket";
}

TicketCheck VerifyTicket(const SigningPublicKey& key, std::string_view ticket, std::int64_t now,
                         RoomTicket* out) {
    // On a short text substr(0, 4) gives what there is, so the comparison fails before the later
    // substr could throw.
    if (ticket.substr(0, kPrefix.size()) != kPrefix) return TicketCheck::Malformed;
    const std::optional<std::vector<std::uint8_t>> bytes = FromHex(ticket.substr(kPrefix.size()));
    // A bare signature is refused as well, and the subtraction below cannot wrap.
    if (!bytes || bytes->size() <= crypto_sign_BYTES) return TicketCheck::Malformed;
    std::string payload(bytes->size() - crypto_sign_BYTES, '\0');
    unsigned long long size = 0;
    // The signature is checked before any field is read, so the parsing below works on bytes the
    // key's holder signed.
    if (crypto_sign_open(reinterpret_cast<unsigned char*>(payload.data()), &size, bytes->data(),
                         bytes->size(), key.data()) != 0)
        return TicketCheck::Forged;
    payload.resize(size);
    const std::size_t first = payload.find('\n');
    const std::size_t second =
        first == std::string::npos ? std::string::npos : payload.find('\n', first + 1);
    if (second == std::string::npos) return TicketCheck::Malformed;
    RoomTicket read;
    read.account = payload.substr(0, first);
    read.character = payload.substr(first + 1, second - first - 1);
    const std::string expiry = payload.substr(second + 1);
    char* end = nullptr;
    read.expires = std::strtoll(expiry.c_str(), &end, 10);
    // strtoll leaves end at the start of an empty text, which would pass as fully read; hence the
    // separate test for empty.
    if (expiry.empty() || end != expiry.c_str() + expiry.size() || !GoodPart(read.account) ||
        !GoodPart(read.character))
        return TicketCheck::Malformed;
    // The expiry second itself is too late: with expires 1000, a now of 999 passes and 1000 does
    // not. On each failure *out keeps its old value.
    if (now >= read.expires) return TicketCheck::Expired;
    if (out) *out = std::move(read);
    return TicketCheck::Ok;
}

}  // namespace engine::net
