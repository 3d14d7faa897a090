/*
 * Sets up an encrypted session with a server known by its long-term public key, then seals and
 * opens that session's packets. ClientHandshake makes the Hello, ServerHandshake::Answer turns it
 * into a Welcome and a ready channel, and Finish, called on the object that made the Hello, checks
 * the Welcome and yields the matching channel. The keys are crossed: what one end sends under, the
 * other receives under. A SealedChannel changes its counters and cached subkeys as it works and
 * takes no lock, so calls on one object must not overlap.
 */
#include "engine/net/secure_channel.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/net/key_files.h"
#include "engine/net/xchacha_two_step.h"

namespace engine::net {
namespace {

namespace fs = std::filesystem;
using Key = std::array<std::uint8_t, 32>;

// The header writes the tag size as a plain 16 to do without sodium.h; this ties it to the
// library's own value.
static_assert(SealedChannel::kOverhead == 8 + crypto_aead_xchacha20poly1305_ietf_ABYTES);

constexpr char kMagic[4] = {'T', 'H', 'V', '1'};
constexpr std::size_t kHelloSize = 4 + 32;
constexpr std::string_view kProof = "tharnvale server proof";
// The proof's nonce: a channel byte no data packet uses.
constexpr std::uint8_t kProofChannel = 0xff;

// The static local runs sodium_init once, even when several threads arrive together.
void InitSodium() {
    static const bool ready = [] {
        if (sodium_init() < 0) {
            std::fprintf(stderr, "tharnvale: libsodium could not start\n");
            std::abort();
        }
        return true;
    }();
    (void)ready;
}

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

// Accepts exactly `size` bytes of hexadecimal: shorter text, longer text or a stray character
// fails. After a failure `out` may be partly written.
bool FromHex(std::string_view text, std::uint8_t* out, std::size_t size) {
    std::size_t written = 0;
    const char* end = nullptr;
    return sodium_hex2bin(out, size, text.data(), text.size(), nullptr, &written, &end) == 0 &&
           written == size && end == text.data() + text.size();
}

// Reads the first line only and drops trailing spaces and carriage returns, so a file saved with
// Windows line ends still reads. An empty file gives an empty string, not nullopt, so
// ReadPublicKeyFile reports it as no key rather than as unreadable.
std::optional<std::string> ReadLine(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Mixes the two exchanges' keys of one direction into that direction's key.
Key Mix(const Key& a, const Key& b) {
    // The order matters: both ends pass the long-term exchange first and the fresh one second.
    // Swapping them at one end would give keys that do not match.
    std::uint8_t both[64];
    std::memcpy(both, a.data(), 32);
    std::memcpy(both + 32, b.data(), 32);
    Key out;
    crypto_generichash(out.data(), out.size(), both, sizeof both, nullptr, 0);
    sodium_memzero(both, sizeof both);
    return out;
}

// The 24-byte nonce: the channel, then zeros, to byte 16; the counter in the last 8. Its
// first 16 bytes, which alone make XChaCha20's subkey, are then the same for every packet of
// a channel, so a sender makes each channel's subkey once (SealInto) rather than once a
// packet.
constexpr std::size_t kSubkeyInputBytes = crypto_core_hchacha20_INPUTBYTES;
static_assert(kSubkeyInputBytes + 8 == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);

void Nonce(std::uint64_t counter, std::uint8_t channel,
           std::uint8_t out[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES]) {
    std::memset(out, 0, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    out[0] = channel;
    // Lowest byte first: counter 258 puts 2 in byte 16 and 1 in byte 17.
    for (int i = 0; i < 8; ++i)
        out[kSubkeyInputBytes + i] = static_cast<std::uint8_t>(counter >> (8 * i));
}

// What the tag covers beside the ciphertext: the counter as sent, and the channel.
void AdditionalData(std::uint64_t counter, std::uint8_t channel, std::uint8_t out[9]) {
    // Written byte by byte so that both ends agree whatever their processor's byte order. These
    // eight bytes also serve as the nonce's tail, and SealInto copies them to the wire.
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(counter >> (8 * i));
    out[8] = channel;
}

// The transcript the proof covers: both fresh keys and the long-term one.
std::string Transcript(const PublicKey& clientFresh, const PublicKey& serverFresh,
                       const PublicKey& server) {
    // Each part has a fixed width, 100 bytes in all, so no separators are needed. Both ends must
    // append the keys in this same order or the proof will not open.
    std::string t(kMagic, 4);
    for (const PublicKey* k : {&clientFresh, &serverFresh, &server})
        t.append(reinterpret_cast<const char*>(k->data()), k->size());
    return t;
}

// The transcript goes in as additional data: it is not sent, but the tag covers it, so the proof
// opens only if both ends hold the same three public keys. The 22 bytes of text and the 16-byte
// tag bring a Welcome to 74 bytes.
std::string SealProof(const Key& key, const std::string& transcript) {
    std::uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    Nonce(0, kProofChannel, nonce);
    std::string out(kProof.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(out.data()), &size,
        reinterpret_cast<const unsigned char*>(kProof.data()), kProof.size(),
        reinterpret_cast<const unsigned char*>(transcript.data()), transcript.size(), nullptr,
        nonce, key.data());
    out.resize(size);
    return out;
}

bool OpenProof(const Key& key, const std::string& transcript, std::string_view sealed) {
    std::uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    Nonce(0, kProofChannel, nonce);
    // Larger than needed by the size of the tag; the resize below cuts it to what was opened.
    std::string plain(sealed.size(), '\0');
    unsigned long long size = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &size, nullptr,
            reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(),
            reinterpret_cast<const unsigned char*>(transcript.data()), transcript.size(), nonce,
            key.data()) != 0)
        return false;
    plain.resize(size);
    return plain == kProof;
}

}  // namespace

KeyPair KeyPair::Generate() {
    InitSodium();
    KeyPair pair;
    crypto_kx_keypair(pair.public_.data(), pair.secret_.data());
    return pair;
}

// Copies are allowed, and each one wipes its own secret.
KeyPair::~KeyPair() {
    sodium_memzero(secret_.data(), secret_.size());
}

std::string KeyHex(const PublicKey& key) {
    return Hex(key.data(), key.size());
}

std::optional<KeyPair> LoadOrCreateServerKeys(const fs::path& dir, std::string* error) {
    InitSodium();
    // A crypto_kx pair is an X25519 pair, so its public half can be worked out again from the
    // secret with crypto_scalarmult_base.
    const KeyFileKind kind{"server", "a server key file",
                           [](std::span<std::uint8_t> secret, std::span<std::uint8_t> pub) {
                               crypto_kx_keypair(pub.data(), secret.data());
                           },
                           [](std::span<const std::uint8_t> secret, std::span<std::uint8_t> pub) {
                               crypto_scalarmult_base(pub.data(), secret.data());
                           }};
    KeyPair pair;
    if (!LoadOrCreateKeyFiles(dir, kind, pair.secret_, pair.public_, error)) return std::nullopt;
    return pair;
}

std::optional<PublicKey> ReadPublicKeyFile(const fs::path& file, std::string* error) {
    const std::optional<std::string> line = ReadLine(file);
    if (!line) {
        if (error) *error = "cannot read the server key '" + file.string() + "'";
        return std::nullopt;
    }
    PublicKey key;
    if (!FromHex(*line, key.data(), key.size())) {
        if (error) *error = "'" + file.string() + "' is not a server key (64 hexadecimal digits)";
        return std::nullopt;
    }
    return key;
}

SealedChannel::SealedChannel(SealedChannel&& other) noexcept {
    *this = std::move(other);
}

// Moving an array copies it, so the source is wiped to leave one holder of the keys. The counters
// must travel with the keys: starting again from zero under the same key would repeat nonces.
SealedChannel& SealedChannel::operator=(SealedChannel&& other) noexcept {
    receiveKey_ = other.receiveKey_;
    sendKey_ = other.sendKey_;
    sendSubkeys_ = other.sendSubkeys_;
    receiveSubkeys_ = other.receiveSubkeys_;
    sendSubkeyMade_ = other.sendSubkeyMade_;
    receiveSubkeyMade_ = other.receiveSubkeyMade_;
    sent_ = other.sent_;
    received_ = other.received_;
    other.Wipe();
    return *this;
}

SealedChannel::~SealedChannel() {
    Wipe();
}

// The flags are cleared with the subkeys so that a zeroed subkey is not taken for one already
// made. The counters are not secret and stay as they are.
void SealedChannel::Wipe() {
    sodium_memzero(receiveKey_.data(), 32);
    sodium_memzero(sendKey_.data(), 32);
    sodium_memzero(sendSubkeys_.data(), sizeof sendSubkeys_);
    sodium_memzero(receiveSubkeys_.data(), sizeof receiveSubkeys_);
    sendSubkeyMade_ = {};
    receiveSubkeyMade_ = {};
}

std::string SealedChannel::Seal(std::uint8_t channel, std::string_view plain) {
    std::string out(SealedSize(plain.size()), '\0');
    SealInto(channel, plain, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

namespace {

// A channel's subkey, made from its nonce's shared first bytes on the channel's first use.
const Key& ChannelSubkey(const Key& key, std::uint8_t channel, Key& subkey, bool& made) {
    // The counter passed here does not matter, as only the first 16 bytes are used and the counter
    // lies after them. The result stays in the caller's slot, so it must be cleared whenever the
    // key changes.
    if (!made) {
        std::uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
        Nonce(0, channel, nonce);
        std::uint8_t head[kXChaChaNonceHead];
        std::memcpy(head, nonce, sizeof head);
        subkey = MakeSubkey(key, head);
        made = true;
    }
    return subkey;
}

}  // namespace

// XChaCha20-Poly1305 in its two steps, each channel's subkey made once (xchacha_two_step.h):
// the same bytes as the one-step form, a packet's cost without HChaCha20 either way.
void SealedChannel::SealInto(std::uint8_t channel, std::string_view plain, std::uint8_t* out) {
    // at() throws on a channel out of range, which guards the unchecked indexing below. Counting
    // up first gives the first packet counter 1, above the receiver's starting 0. A counter must
    // not be used twice on a channel, since a repeated nonce breaks both the secrecy and the tag.
    const std::uint64_t counter = ++sent_.at(channel);
    const Key& subkey =
        ChannelSubkey(sendKey_, channel, sendSubkeys_[channel], sendSubkeyMade_[channel]);
    std::uint8_t ad[9];
    AdditionalData(counter, channel, ad);
    std::uint8_t tail[kXChaChaNonceTail];
    std::memcpy(tail, ad, sizeof tail);  // the counter, as in the long nonce's last 8 bytes
    std::memcpy(out, ad, 8);             // the counter on the wire
    // The ciphertext and its tag follow the counter, so 10 plain bytes fill 34 bytes of `out`.
    SealUnderSubkey(subkey, tail, reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                    ad, sizeof ad, out + 8);
}

SealedChannel::Opened SealedChannel::Open(std::uint8_t channel, std::string_view packet,
                                          std::string* plain) {
    // The channel is checked before it indexes an array, and the size before kOverhead is taken
    // from it. A packet of exactly 24 bytes carries an empty message.
    if (channel >= kChannelCount || packet.size() < kOverhead) return Opened::Unsealable;
    std::uint64_t counter = 0;
    // char may be signed, so each byte becomes unsigned before it is widened; otherwise a byte of
    // 0x80 or more would set all the bits above it.
    for (int i = 0; i < 8; ++i)
        counter |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(packet[i])) << (8 * i);
    std::uint8_t ad[9];
    AdditionalData(counter, channel, ad);
    std::uint8_t tail[kXChaChaNonceTail];
    std::memcpy(tail, ad, sizeof tail);
    const Key& subkey =
        ChannelSubkey(receiveKey_, channel, receiveSubkeys_[channel], receiveSubkeyMade_[channel]);
    plain->resize(packet.size() - kOverhead);
    // The packet is opened before its counter is compared or stored, so an altered counter cannot
    // move received_ forward and shut out later packets.
    if (!OpenUnderSubkey(subkey, tail, reinterpret_cast<const std::uint8_t*>(packet.data() + 8),
                         packet.size() - 8, ad, sizeof ad,
                         reinterpret_cast<std::uint8_t*>(plain->data()))) {
        plain->clear();
        return Opened::Unsealable;
    }
    // Gaps are allowed but going back is not: after 7, a 9 opens, and then 8 and a second 9 are
    // both Replayed.
    if (counter <= received_[channel]) {
        plain->clear();
        return Opened::Replayed;
    }
    received_[channel] = counter;
    return Opened::Ok;
}

// The fresh pair is made once per object, so Hello returns the same bytes on each call and Finish
// uses the secret that belongs to them. Use a new object for each connection.
ClientHandshake::ClientHandshake(const PublicKey& server)
    : server_(server), fresh_(KeyPair::Generate()) {}

ClientHandshake::~ClientHandshake() = default;

std::string ClientHandshake::Hello() const {
    std::string hello(kMagic, 4);
    hello.append(reinterpret_cast<const char*>(fresh_.publicKey().data()), 32);
    return hello;
}

std::optional<SealedChannel> ClientHandshake::Finish(std::string_view welcome) const {
    // Something must follow the 36-byte head; OpenProof then judges whether it is a whole proof.
    if (welcome.size() <= kHelloSize || std::memcmp(welcome.data(), kMagic, 4) != 0)
        return std::nullopt;
    PublicKey serverFresh;
    std::memcpy(serverFresh.data(), welcome.data() + 4, 32);
    Key rx1, tx1, rx2, tx2;
    // The first exchange uses the server's long-term key and the second its fresh one. libsodium
    // returns nonzero for a public key it will not accept.
    if (crypto_kx_client_session_keys(rx1.data(), tx1.data(), fresh_.publicKey().data(),
                                      fresh_.secretKey().data(), server_.data()) != 0 ||
        crypto_kx_client_session_keys(rx2.data(), tx2.data(), fresh_.publicKey().data(),
                                      fresh_.secretKey().data(), serverFresh.data()) != 0)
        return std::nullopt;
    SealedChannel channel;
    channel.receiveKey_ = Mix(rx1, rx2);
    channel.sendKey_ = Mix(tx1, tx2);
    for (Key* k : {&rx1, &tx1, &rx2, &tx2}) sodium_memzero(k->data(), 32);
    // The server seals the proof under its send key, which is this end's receive key. If it does
    // not open, the channel wipes its keys as it goes out of scope.
    if (!OpenProof(channel.receiveKey_, Transcript(fresh_.publicKey(), serverFresh, server_),
                   welcome.substr(kHelloSize)))
        return std::nullopt;
    return channel;
}

// A Hello holds nothing but a fresh key, so an answer says nothing about who the client is; that
// must be settled inside the channel.
std::optional<ServerHandshake> ServerHandshake::Answer(const KeyPair& server,
                                                       std::string_view hello) {
    if (hello.size() != kHelloSize || std::memcmp(hello.data(), kMagic, 4) != 0)
        return std::nullopt;
    PublicKey clientFresh;
    std::memcpy(clientFresh.data(), hello.data() + 4, 32);
    // This pair lives only for this call and is wiped at its end, which is what keeps recorded
    // sessions closed if the long-term key is later stolen.
    const KeyPair fresh = KeyPair::Generate();
    Key rx1, tx1, rx2, tx2;
    // Mirrors the client's two exchanges in the same order, so rx1 here equals the client's tx1,
    // and tx1 its rx1.
    if (crypto_kx_server_session_keys(rx1.data(), tx1.data(), server.publicKey().data(),
                                      server.secretKey().data(), clientFresh.data()) != 0 ||
        crypto_kx_server_session_keys(rx2.data(), tx2.data(), fresh.publicKey().data(),
                                      fresh.secretKey().data(), clientFresh.data()) != 0)
        return std::nullopt;
    ServerHandshake answer{std::string(kMagic, 4), SealedChannel()};
    answer.channel.receiveKey_ = Mix(rx1, rx2);
    answer.channel.sendKey_ = Mix(tx1, tx2);
    for (Key* k : {&rx1, &tx1, &rx2, &tx2}) sodium_memzero(k->data(), 32);
    answer.welcome.append(reinterpret_cast<const char*>(fresh.publicKey().data()), 32);
    // Comes after both keys are mixed, since the proof is sealed under the new send key.
    answer.welcome += SealProof(answer.channel.sendKey_,
                                Transcript(clientFresh, fresh.publicKey(), server.publicKey()));
    return answer;
}

}  // namespace engine::net
