#pragma once
// Who the server is, and packets only the two ends can read (libsodium).
//
// The server has a long-term key pair (made once, kept in its keys folder); a client is
// given the public half as a file. The handshake, in two packets on the request channel:
//   client -> server  Hello:   "THV1", the client's fresh public key
//   server -> client  Welcome: "THV1", the server's fresh public key, and a proof sealed
//                              under the new session keys
// The session keys mix two key exchanges (crypto_kx): the client's fresh key with the
// server's long-term key, which only the holder of that key can complete, so a Welcome
// whose proof opens proves the server; and the two fresh keys, so that a long-term key
// stolen later does not open sessions recorded earlier. Each direction has its own key.
//
// After it, every packet is sealed with XChaCha20-Poly1305: an 8-byte counter, then the
// ciphertext with its tag; the nonce is the channel (byte 0) and the counter (bytes 16 to
// 23), and the tag also covers the counter and the channel. A packet that does not open (altered,
// or sealed under other keys) is Unsealable; one whose counter is not above the last opened on its
// channel is Replayed. Both ends of a channel deliver in order (ENet reliable or sequenced), so a
// higher counter is the only one an honest peer sends.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/protocol.h"

namespace engine::net {

using PublicKey = std::array<std::uint8_t, 32>;

// A key pair, wiped when it goes.
class KeyPair {
public:
    static KeyPair Generate();
    KeyPair(const KeyPair&) = default;
    KeyPair& operator=(const KeyPair&) = default;
    ~KeyPair();

    const PublicKey& publicKey() const { return public_; }
    const std::array<std::uint8_t, 32>& secretKey() const { return secret_; }

private:
    friend std::optional<KeyPair> LoadOrCreateServerKeys(const std::filesystem::path&,
                                                         std::string*);
    KeyPair() = default;
    PublicKey public_{};
    std::array<std::uint8_t, 32> secret_{};
};

// The server's pair in `dir`: "server.key" (the secret, readable by its owner only) and
// "server.pub" (the public key, 64 hexadecimal digits, the file a client is given). Made on
// first use. Nullopt with *error naming the file when they cannot be read or written.
std::optional<KeyPair> LoadOrCreateServerKeys(const std::filesystem::path& dir, std::string* error);
// A "server.pub" file as the server wrote it.
std::optional<PublicKey> ReadPublicKeyFile(const std::filesystem::path& file, std::string* error);
std::string KeyHex(const PublicKey& key);

class SealedChannel {
public:
    enum class Opened { Ok, Replayed, Unsealable };
    static constexpr std::size_t kOverhead = 8 + 16;

    SealedChannel(const SealedChannel&) = delete;
    SealedChannel& operator=(const SealedChannel&) = delete;
    SealedChannel(SealedChannel&&) noexcept;
    SealedChannel& operator=(SealedChannel&&) noexcept;
    ~SealedChannel();

    static constexpr std::size_t SealedSize(std::size_t plainBytes) {
        return plainBytes + kOverhead;
    }
    std::string Seal(std::uint8_t channel, std::string_view plain);
    // The same into `out`, SealedSize(plain.size()) bytes the caller owns (a server seals
    // straight into the network packet, with no copy of its own per delivery).
    void SealInto(std::uint8_t channel, std::string_view plain, std::uint8_t* out);
    Opened Open(std::uint8_t channel, std::string_view packet, std::string* plain);

private:
    friend class ClientHandshake;
    friend struct ServerHandshake;
    SealedChannel() = default;
    void Wipe();
    std::array<std::uint8_t, 32> receiveKey_{}, sendKey_{};
    // Each channel's XChaCha20 subkeys (xchacha_two_step.h), made on its first packet each way.
    std::array<std::array<std::uint8_t, 32>, kChannelCount> sendSubkeys_{}, receiveSubkeys_{};
    std::array<bool, kChannelCount> sendSubkeyMade_{}, receiveSubkeyMade_{};
    std::array<std::uint64_t, kChannelCount> sent_{}, received_{};
};

class ClientHandshake {
public:
    explicit ClientHandshake(const PublicKey& server);
    ~ClientHandshake();
    std::string Hello() const;
    // Nullopt when the Welcome is not from the holder of the server's key.
    std::optional<SealedChannel> Finish(std::string_view welcome) const;

private:
    PublicKey server_;
    KeyPair fresh_;
};

struct ServerHandshake {
    std::string welcome;
    SealedChannel channel;
    // Nullopt when `hello` is not a Hello.
    static std::optional<ServerHandshake> Answer(const KeyPair& server, std::string_view hello);
};

}  // namespace engine::net
