#pragma once
// A room ticket: the database service's word that a proven account plays one of its
// characters, until a time. The room service takes the player's nickname (the character)
// from it, so no peer can pose as a character it does not own.
//
// Signed with Ed25519 (libsodium crypto_sign) under the server's signing pair, kept beside
// its long-term pair in the keys folder: "ticket.key" (readable by its owner only) and
// "ticket.pub". On the wire a ticket is text: "THT1" then the hexadecimal of the signed
// bytes (the signature, then "account\ncharacter\nexpiry" with the expiry in Unix seconds).
// A ticket is a bearer token: it travels only inside sealed packets and is never logged.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

using SigningPublicKey = std::array<std::uint8_t, 32>;

struct RoomTicket {
    std::string account;
    std::string character;
    std::int64_t expires = 0;  // Unix seconds
};

// How long a ticket the database service signs holds.
inline constexpr std::int64_t kRoomTicketSeconds = 3600;

std::int64_t UnixNow();

class TicketSigner {
public:
    // The pair in `dir`, made on first use. Nullopt with *error naming the file.
    static std::optional<TicketSigner> LoadOrCreate(const std::filesystem::path& dir,
                                                    std::string* error);
    // A fresh pair that no file holds (tests, and a forger's view of the world).
    static TicketSigner Generate();
    TicketSigner(const TicketSigner&) = default;
    TicketSigner& operator=(const TicketSigner&) = default;
    ~TicketSigner();

    const SigningPublicKey& publicKey() const { return public_; }
    // Empty when the account or character is not 1 to 256 bytes without a line break.
    std::string Sign(const RoomTicket& ticket) const;

private:
    TicketSigner() = default;
    SigningPublicKey public_{};
    std::array<std::uint8_t, 64> secret_{};
};

enum class TicketCheck { Ok, Malformed, Forged, Expired };
const char* TicketCheckText(TicketCheck check);

// Ok with *out filled only when `ticket` is one `key` signed and `now` is before its expiry.
TicketCheck VerifyTicket(const SigningPublicKey& key, std::string_view ticket, std::int64_t now,
                         RoomTicket* out);

}  // namespace engine::net
