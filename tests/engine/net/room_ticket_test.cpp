// Room tickets: only the signer's unexpired word is taken, and its signing pair is kept
// like the server's secret.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/net/room_ticket.h"
#include "tests/engine/db/db_fixture.h"

namespace engine::net {
namespace {

// Signs tickets with a generated or stored key pair and checks the verdict each gets against a
// public key. The first test derives damaged tickets from one good one and runs them through a
// single loop. The second creates the stored pair, reloads it and then ruins its file, each step
// needing what the last left on disk.
TEST(RoomTicket, OnlyTheSignersUnexpiredTicketIsTaken) {
    const TicketSigner signer = TicketSigner::Generate();
    const std::int64_t now = 1'800'000'000;
    const std::string good = signer.Sign({"acc1", "guid-1", now + 60});
    std::string altered = good;
    // One hex digit is swapped for another, so the ticket stays well formed and has to fail on its
    // signature, not its shape.
    altered[altered.size() - 1] = altered.back() == '0' ? '1' : '0';
    std::string signatureAltered = good;
    signatureAltered[5] = signatureAltered[5] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string ticket;
        std::int64_t now;
        TicketCheck expected;
    };
    // Hex digits follow the four-character prefix, signature first: a cut at 100 leaves 96 digits,
    // or 48 bytes, too few for the signature, while 4 + 2 * 70 keeps 70 bytes, which hold it and
    // some of the words.
    const Case cases[] = {
        {"good", good, now, TicketCheck::Ok},
        {"at its expiry", good, now + 60, TicketCheck::Expired},
        {"another signer's", TicketSigner::Generate().Sign({"acc1", "guid-1", now + 60}), now,
         TicketCheck::Forged},
        {"its words altered", altered, now, TicketCheck::Forged},
        {"its signature altered", signatureAltered, now, TicketCheck::Forged},
        {"cut inside its signature", good.substr(0, 100), now, TicketCheck::Malformed},
        {"cut after its signature", good.substr(0, 4 + 2 * 70), now, TicketCheck::Forged},
        {"without its prefix", good.substr(4), now, TicketCheck::Malformed},
        {"an odd number of digits", good + "0", now, TicketCheck::Malformed},
        {"empty", "", now, TicketCheck::Malformed},
        {"only the prefix", "THT1", now, TicketCheck::Malformed},
    };
    for (const Case& c : cases) {
        RoomTicket read;
        EXPECT_EQ(VerifyTicket(signer.publicKey(), c.ticket, c.now, &read), c.expected) << c.what;
        if (c.expected == TicketCheck::Ok) {
            EXPECT_EQ(read.account, "acc1");
            EXPECT_EQ(read.character, "guid-1");
            EXPECT_EQ(read.expires, now + 60);
        }
    }
    EXPECT_EQ(signer.Sign({"acc\n1", "guid-1", now}), "") << "a line break would forge a field";
    EXPECT_EQ(signer.Sign({"", "guid-1", now}), "");
    EXPECT_EQ(signer.Sign({"acc1", std::string(257, 'g'), now}), "");
}

TEST(RoomTicket, TheSigningPairIsMadeOnceAndKeptFromOthers) {
    db::testing::TempDir dir;
    std::string error;
    const auto first = TicketSigner::LoadOrCreate(dir.path() / "keys", &error);
    ASSERT_TRUE(first) << error;
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "keys" / "ticket.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const auto again = TicketSigner::LoadOrCreate(dir.path() / "keys", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->publicKey(), first->publicKey());
    // Signing with the reloaded pair and verifying with the first public key shows that the secret
    // half was stored too.
    const std::string ticket = again->Sign({"a", "c", UnixNow() + 60});
    EXPECT_EQ(VerifyTicket(first->publicKey(), ticket, UnixNow(), nullptr), TicketCheck::Ok);

    std::ofstream(dir.path() / "keys" / "ticket.key", std::ios::trunc) << "not a key\n";
    // A damaged file has to be an error: a new pair put in its place would make tickets signed
    // with the old one read as forged.
    EXPECT_FALSE(TicketSigner::LoadOrCreate(dir.path() / "keys", &error));
    EXPECT_NE(error.find("ticket.key"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::net
