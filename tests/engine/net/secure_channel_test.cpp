// The handshake proves the server and gives each end keys only they hold; sealed packets
// open once, unaltered, on their own channel.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/net/secure_channel.h"
#include "tests/engine/db/db_fixture.h"

namespace engine::net {
namespace {

// Runs the handshake in memory and passes sealed packets between the two ends it yields. The
// client's hello goes to the server, whose answer holds its own channel and a welcome, and the
// client gets its channel by finishing with that welcome. The tests then seal at one end and open
// at the other, where order matters because each direction counts its packets. The last test does
// the same with keys reloaded from disk.
struct Pair {
    SealedChannel client, server;
};

Pair Handshake(const KeyPair& server, const PublicKey& clientBelieves) {
    ClientHandshake client(clientBelieves);
    std::optional<ServerHandshake> answer = ServerHandshake::Answer(server, client.Hello());
    EXPECT_TRUE(answer);
    std::optional<SealedChannel> channel = client.Finish(answer->welcome);
    EXPECT_TRUE(channel);
    return {std::move(*channel), std::move(answer->channel)};
}

TEST(SecureChannel, SealedPacketsOpenOnceAndOnlyUnaltered) {
    const KeyPair server = KeyPair::Generate();
    Pair ends = Handshake(server, server.publicKey());
    std::string plain;
    const std::string first = ends.client.Seal(kRequestChannel, "hello");
    EXPECT_EQ(first.find("hello"), std::string::npos) << "the plaintext shows";
    ASSERT_EQ(ends.server.Open(kRequestChannel, first, &plain), SealedChannel::Opened::Ok);
    EXPECT_EQ(plain, "hello");
    // Both directions, each with its own counter.
    ASSERT_EQ(ends.client.Open(kRequestChannel, ends.server.Seal(kRequestChannel, "back"), &plain),
              SealedChannel::Opened::Ok);
    EXPECT_EQ(plain, "back");

    // The packet is still genuine, so the verdict is Replayed, not Unsealable: its counter was
    // used up when it opened above.
    EXPECT_EQ(ends.server.Open(kRequestChannel, first, &plain), SealedChannel::Opened::Replayed);
    const std::string second = ends.client.Seal(kRequestChannel, "again");
    // Each pass flips one bit in a new copy, so every byte of the packet is shown to be covered on
    // its own. The verdict must be Unsealable even where the changed byte might pass for another
    // counter.
    for (std::size_t i = 0; i < second.size(); ++i) {
        std::string altered = second;
        altered[i] ^= 0x01;
        EXPECT_EQ(ends.server.Open(kRequestChannel, altered, &plain),
                  SealedChannel::Opened::Unsealable)
            << "byte " << i;
    }
    EXPECT_EQ(ends.server.Open(kPushChannel, second, &plain), SealedChannel::Opened::Unsealable)
        << "a packet moved to another channel opened";
    // Ten bytes cannot even hold the 16-byte Poly1305 tag, so this has to be refused by length
    // before anything is decrypted.
    EXPECT_EQ(ends.server.Open(kRequestChannel, second.substr(0, 10), &plain),
              SealedChannel::Opened::Unsealable);
    EXPECT_EQ(ends.client.Open(kRequestChannel, second, &plain), SealedChannel::Opened::Unsealable)
        << "the client opened its own packet: both directions share a key";
    // The untouched packet still opens after all those failures: a refused packet must not use up
    // its counter, or anyone sending junk could block the real one.
    ASSERT_EQ(ends.server.Open(kRequestChannel, second, &plain), SealedChannel::Opened::Ok);
    EXPECT_EQ(plain, "again");
}

// The server seals into its network packet and opens every packet into one buffer it keeps:
// both take one counter with Seal, and what a buffer held before never shows.
TEST(SecureChannel, SealedIntoABufferAndOpenedIntoAReusedOneAsWithStrings) {
    const KeyPair server = KeyPair::Generate();
    Pair ends = Handshake(server, server.publicKey());
    std::string plain;
    // Fills the reused buffer with 300 letters first, so a shorter text opened later would show
    // leftover letters if the buffer were not cut to its new length.
    const std::string longer(300, 'L');
    ASSERT_EQ(ends.client.Open(kPushChannel, ends.server.Seal(kPushChannel, longer), &plain),
              SealedChannel::Opened::Ok);
    for (const std::string_view text : {"short", "", "a third"}) {
        // SealInto writes to memory the caller provides, so the packet must already have its full
        // sealed size, even for the empty text.
        std::string packet(SealedChannel::SealedSize(text.size()), '\0');
        ends.server.SealInto(kPushChannel, text, reinterpret_cast<std::uint8_t*>(packet.data()));
        // If SealInto counted apart from Seal, its first packet would repeat the counter the long
        // one took and come back as Replayed here.
        ASSERT_EQ(ends.client.Open(kPushChannel, packet, &plain), SealedChannel::Opened::Ok)
            << text;
        EXPECT_EQ(plain, text);
        EXPECT_EQ(ends.client.Open(kPushChannel, packet, &plain), SealedChannel::Opened::Replayed)
            << "a packet sealed into a buffer took a counter already used";
    }
    ASSERT_EQ(ends.client.Open(kPushChannel, ends.server.Seal(kPushChannel, "after"), &plain),
              SealedChannel::Opened::Ok);
    EXPECT_EQ(plain, "after");
}

TEST(SecureChannel, AClientGivenAnotherKeyDoesNotGoOn) {
    const KeyPair server = KeyPair::Generate();
    const KeyPair impostor = KeyPair::Generate();
    ClientHandshake client(server.publicKey());
    std::optional<ServerHandshake> fake = ServerHandshake::Answer(impostor, client.Hello());
    // The impostor can answer a hello quite properly, so it is the client's check of the welcome
    // that has to stop it.
    ASSERT_TRUE(fake);
    EXPECT_FALSE(client.Finish(fake->welcome));
    // A welcome from the right server to another client's hello does not do either.
    ClientHandshake other(server.publicKey());
    std::optional<ServerHandshake> theirs = ServerHandshake::Answer(server, other.Hello());
    // The server key is the right one here, so the refusal shows that a welcome is bound to the
    // very hello it answers.
    EXPECT_FALSE(client.Finish(theirs->welcome));
    EXPECT_FALSE(ServerHandshake::Answer(server, "THV1 short"));
    EXPECT_FALSE(client.Finish(std::string(100, 'x')));
}

TEST(SecureChannel, TheServerKeysAreMadeOnceAndTheSecretIsOwnerOnly) {
    db::testing::TempDir dir;
    std::string error;
    const std::optional<KeyPair> made = LoadOrCreateServerKeys(dir.path() / "keys", &error);
    ASSERT_TRUE(made) << error;
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "keys" / "server.key").c_str(), &info), 0);
    // The mask keeps the group and other bits only: 0600 gives 0, while 0640 would leave 040 and
    // fail.
    EXPECT_EQ(info.st_mode & 0077, 0u) << "the secret key is readable by others";
    const std::optional<KeyPair> again = LoadOrCreateServerKeys(dir.path() / "keys", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->publicKey(), made->publicKey());
    const std::optional<PublicKey> given =
        ReadPublicKeyFile(dir.path() / "keys" / "server.pub", &error);
    ASSERT_TRUE(given) << error;
    EXPECT_EQ(*given, made->publicKey());
    // A handshake with the reloaded pair is proved by the public file.
    Handshake(*again, *given);

    std::ofstream(dir.path() / "bad.pub") << "not hex\n";
    // The stream above was a temporary, closed at the end of its statement, so the bad text is
    // already on disk when this reads it.
    EXPECT_FALSE(ReadPublicKeyFile(dir.path() / "bad.pub", &error));
    EXPECT_NE(error.find("bad.pub"), std::string::npos) << error;
    EXPECT_FALSE(ReadPublicKeyFile(dir.path() / "missing.pub", &error));
}

}  // namespace
}  // namespace engine::net
