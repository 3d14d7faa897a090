// The rooms through a tharnvale-server process that also serves the database: tickets are
// signed only for a proven account's own characters and taken only from this server,
// unexpired; a nickname is in a room once; every flow completes over a lossy network; a
// flood drops only its sender; SIGTERM drains and exits 0.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/secure_random.h"
#include "engine/db/remote_tree_backend.h"
#include "engine/net/room_ticket.h"
#include "lossy_relay.h"
#include "server_process.h"
#include "tests/engine/db/db_fixture.h"
#include "tests/engine/rooms/room_players.h"

namespace engine::rooms {
namespace {

using namespace std::chrono_literals;
using db::DbError;
using db::RemoteTreeBackend;
using db::SessionId;
using engine::testing::ServerProcess;
using engine::testing::Services;
using testing::Player;
using testing::Until;

// One proven database session of an account, on the game's own rules.
struct Account {
    // The account's own connection to the server. Resetting it ends this side's use of the
    // database while any room players stay connected.
    std::shared_ptr<RemoteTreeBackend> backend;
    SessionId session = 0;
    // The outcome of the proof is kept, not asserted, so a test can sign in with a wrong secret
    // and still use the session that results.
    db::DbStatus proof;
};

// Each test gets a new fixture, and with it a new directory, server process and key, so accounts
// and rooms of one test are never seen by another.
class RoomServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--keys", keys().string(), "--store",
                                     (dir_.path() / "tree.sqlite3").string()},
            Services::Both);
        ASSERT_TRUE(server_->started());
        std::string error;
        // Nothing in the fixture writes a key, so server.pub comes from the server process; the
        // read must follow the check that it started.
        key_ = *net::ReadPublicKeyFile(keys() / "server.pub", &error);
    }
    std::filesystem::path keys() const { return dir_.path() / "keys"; }

    // Connects, opens a session and tries to prove the account on it. The first secret used for an
    // id is accepted and makes the account; a different secret for the same id then gives
    // BadCredential. The caller judges `proof`.
    Account SignIn(const std::string& id, const std::string& secret) {
        std::string error;
        Account a;
        a.backend = RemoteTreeBackend::Connect(server_->endpoint(), key_, 5s, &error);
        EXPECT_TRUE(a.backend) << error;
        a.session = a.backend->OpenSession();
        a.proof = a.backend->Prove(a.session, {db::kAccountIdentity, id, secret});
        return a;
    }
    // A new account listing `character`.
    Account WithCharacter(const std::string& id, const std::string& character) {
        // The random secret is not kept, so the returned session is the test's only way into this
        // account.
        Account a = SignIn(id, SecureRandomHex(32));
        EXPECT_TRUE(a.proof.ok()) << a.proof.ToString();
        // This entry under the account's Protected node is what a ticket request is checked
        // against: with ch1 listed, a request for ch1 is signed and one for ch9 is denied.
        const db::DbStatus listed =
            a.backend->Update(a.session, {{{"AccountsData", id, "Protected", character}, "1"}});
        EXPECT_TRUE(listed.ok()) << listed.ToString();
        return a;
    }
    // Asks the database side for a ticket over the account's own session. A refusal is recorded as
    // a failure without stopping the test, and the caller then gets an empty string, because a
    // value that is not a string is not converted.
    std::string Ticket(Account& a, const std::string& account, const std::string& character) {
        const db::ReadResult r = a.backend->RoomTicket(a.session, account, character);
        EXPECT_TRUE(r.status.ok()) << r.status.ToString();
        return r.value.is_string() ? r.value.get<std::string>() : "";
    }
    // Port 0 means the server's own room port. Another value replaces just the port and keeps the
    // host, which is how the lossy test puts its relay between player and server.
    RoomClient::Settings Settings(std::string ticket, std::uint16_t port = 0) const {
        RoomClient::Settings s;
        s.server = server_->roomEndpoint();
        if (port) s.server.port = port;
        s.serverKey = key_;
        s.ticket = std::move(ticket);
        return s;
    }

    // Declared before the process so that it is destroyed after it: members go in reverse order,
    // and the server keeps its keys and database file in this directory.
    db::testing::TempDir dir_;
    std::unique_ptr<ServerProcess> server_;
    net::PublicKey key_{};
};

TEST_F(RoomServerTest, TicketsAreSignedOnlyForAProvenAccountsOwnCharacter) {
    const std::string secret = SecureRandomHex(32);
    Account owner = SignIn("acc1", secret);
    ASSERT_TRUE(owner.proof.ok());
    ASSERT_TRUE(
        owner.backend->Update(owner.session, {{{"AccountsData", "acc1", "Protected", "ch1"}, "1"}})
            .ok());
    Account other = WithCharacter("acc2", "ch2");
    // The same id with a second random secret. The proof fails but the session stays open, and the
    // table below checks that such a session gets no ticket.
    Account wrong = SignIn("acc1", SecureRandomHex(32));
    EXPECT_EQ(wrong.proof.error, DbError::BadCredential);
    Account nobody = SignIn("acc3", SecureRandomHex(32));
    // A second session on a connection whose first session did prove acc3. It shows that proof
    // belongs to the session, not to the connection.
    const SessionId unproven = nobody.backend->OpenSession();

    struct Case {
        const char* what;
        Account* who;
        // Kept apart from `who` because one case uses a session other than the one stored in its
        // account.
        SessionId session;
        std::string account, character;
        DbError expected;
    };
    // Both halves of a request have to hold. The acc2 session asking for ch1 as acc2 fails because
    // acc2 lists only ch2; asking for it as acc1 fails because the session proved acc2. The name
    // "a/b" is rejected as a path, with BadPath, rather than as a missing right.
    const Case cases[] = {
        {"its own character", &owner, owner.session, "acc1", "ch1", DbError::None},
        {"after a wrong secret", &wrong, wrong.session, "acc1", "ch1", DbError::Denied},
        {"another account's character as its own", &other, other.session, "acc2", "ch1",
         DbError::Denied},
        {"another account's character as that account", &other, other.session, "acc1", "ch1",
         DbError::Denied},
        {"a session that proved nothing", &nobody, unproven, "acc1", "ch1", DbError::Denied},
        {"a character that is not a key", &owner, owner.session, "acc1", "a/b", DbError::BadPath},
        {"a character it does not list", &owner, owner.session, "acc1", "ch9", DbError::Denied},
    };
    for (const Case& c : cases) {
        const db::ReadResult r = c.who->backend->RoomTicket(c.session, c.account, c.character);
        EXPECT_EQ(r.status.error, c.expected) << c.what << ": " << r.status.ToString();
        // A ticket comes back exactly when there is no error, so a refusal cannot carry a usable
        // one along with its status.
        EXPECT_EQ(r.value.is_string(), c.expected == DbError::None) << c.what;
    }

    Player p(Settings(Ticket(owner, "acc1", "ch1")));
    // Waiting for either outcome lets a refused sign-in fail at the next assertion at once instead
    // of running out the time limit.
    ASSERT_TRUE(Until(
        {&p}, [&] { return p.Find(RoomNotice::Connected) || p.Find(RoomNotice::Disconnected); }));
    ASSERT_TRUE(p.Find(RoomNotice::Connected));
    EXPECT_EQ(p.client.nickname(), "ch1") << "the nickname comes from the ticket";
}

TEST_F(RoomServerTest, TheRoomsTakeOnlyThisServersUnexpiredTicketsFromAServerTheyCanProve) {
    Account a = WithCharacter("acc1", "ch1");
    std::string error;
    // Loaded from the server's own key directory, so its tickets bear the server's signature. That
    // allows a ticket that is wrong in its expiry alone, which the database would not be asked
    // for.
    const auto serverSigner = net::TicketSigner::LoadOrCreate(keys(), &error);
    ASSERT_TRUE(serverSigner) << error;
    struct Case {
        const char* what;
        RoomClient::Settings settings;
        RoomError error;
        const char* cause;
    };
    // The ticket is a good one and only the expected server key differs, so the failure can come
    // only from the server's proof of itself.
    RoomClient::Settings otherKey = Settings(Ticket(a, "acc1", "ch1"));
    otherKey.serverKey = net::KeyPair::Generate().publicKey();
    // Each ticket case breaks one thing. The forged ticket has 600 seconds left, so just its
    // signature is wrong; the expired one is signed by the right key but ended a second ago. With
    // the wrong server key there is no RoomError to report, so the detail text is what identifies
    // the cause.
    const Case cases[] = {
        {"forged: another key signed it",
         Settings(net::TicketSigner::Generate().Sign({"acc1", "ch1", net::UnixNow() + 600})),
         RoomError::BadTicket, "refused the sign-in"},
        {"expired", Settings(serverSigner->Sign({"acc1", "ch1", net::UnixNow() - 1})),
         RoomError::TicketExpired, "refused the sign-in"},
        {"not a ticket", Settings("ch1"), RoomError::BadTicket, "refused the sign-in"},
        {"the wrong server key", otherKey, RoomError::None, "did not prove"},
    };
    for (const Case& c : cases) {
        Player p(c.settings);
        // This must be fatal, since the Disconnected notice is dereferenced below.
        ASSERT_TRUE(Until({&p}, [&] { return p.Find(RoomNotice::Disconnected); })) << c.what;
        EXPECT_FALSE(p.Find(RoomNotice::Connected)) << c.what;
        const RoomNotification* end = p.Find(RoomNotice::Disconnected);
        EXPECT_EQ(end->error, c.error) << c.what;
        EXPECT_NE(end->detail.find(c.cause), std::string::npos) << c.what << ": " << end->detail;
    }
}

TEST_F(RoomServerTest, ACharacterIsInARoomOnceHoweverManyTicketsItHas) {
    Account a = WithCharacter("acc1", "ch1");
    // Two separate tickets for one character. Both connections are accepted; the rule is applied
    // when the second one tries to enter the room.
    Player first(Settings(Ticket(a, "acc1", "ch1"))), second(Settings(Ticket(a, "acc1", "ch1")));
    ASSERT_TRUE(Until({&first, &second}, [&] {
        return first.Find(RoomNotice::Connected) && second.Find(RoomNotice::Connected);
    }));
    first.client.CreateRoom("r");
    ASSERT_TRUE(Until({&first}, [&] { return first.Find(RoomNotice::JoinedRoom); }));
    // The returned request number is compared with the one in the failure notice, which ties the
    // refusal to this join.
    const std::uint64_t join = second.client.JoinRoom("r");
    ASSERT_TRUE(Until({&second}, [&] { return second.Find(RoomNotice::RequestFailed); }));
    EXPECT_EQ(second.Find(RoomNotice::RequestFailed)->request, join);
    EXPECT_EQ(second.Find(RoomNotice::RequestFailed)->error, RoomError::NicknameInRoom);
}

// Two players who both reach the server through one lossy relay, and what they do in a
// room: each flow starts and ends with both in the lobby.
struct RelayedPair {
    // References only: the pair owns neither player, so both must outlive it.
    Player& host;
    Player& guest;
    // Both players are handed to Until even when the condition concerns one of them, since most
    // steps need traffic from each side. The limit is 20 seconds because lost packets have to be
    // sent again.
    bool Wait(const std::function<bool()>& done) { return Until({&host, &guest}, done, 20s); }
    // Counts over all that the player has heard since its list was last cleared, which the test
    // does before each flow.
    static std::size_t Count(const Player& p, RoomNotice kind) {
        return static_cast<std::size_t>(
            std::count_if(p.heard.begin(), p.heard.end(),
                          [&](const RoomNotification& n) { return n.kind == kind; }));
    }
    // The host makes `room` and the guest joins it once the lobby lists it.
    void Meet(const std::string& room) {
        host.client.CreateRoom(room);
        // The listing also proves that the create succeeded, so the host's own JoinedRoom needs no
        // separate wait.
        ASSERT_TRUE(Wait([&] { return guest.client.lobby().count(room) > 0; })) << "never listed";
        guest.client.JoinRoom(room);
        // Both notices are needed: the guest's says that it is in, the host's that the host knows
        // of it. Flows can then act from either side at once.
        ASSERT_TRUE(Wait([&] {
            return guest.Find(RoomNotice::JoinedRoom) && host.Find(RoomNotice::PlayerEntered);
        })) << "never met";
    }
    void BothLeave() {
        // Some flows end with one player already out or never in, such as the guest that is
        // refused in the last one, so only those in a room are told to leave.
        for (Player* p : {&host, &guest})
            if (p->client.room()) p->client.LeaveRoom();
        // Looks at the clients' current room and not for LeftRoom, which an earlier leave in the
        // same flow may already have put in the list.
        ASSERT_TRUE(Wait([&] { return !host.client.room() && !guest.client.room(); }))
            << "never left";
    }
};

struct RelayedRoomFlow {
    const char* what;
    std::function<void(RelayedPair&, const std::string& room)> run;
};

// Run in this order over one pair of connections, so each flow has to leave nothing behind that
// the next could trip over.
const RelayedRoomFlow kRelayedRoomFlows[] = {
    {"create, list, join and leave",
     [](RelayedPair& p, const std::string& room) {
         p.Meet(room);
         ASSERT_TRUE(p.guest.client.room());
         EXPECT_EQ(p.guest.client.room()->actors.size(), 2u);
         // The host made the room and is its master; joining does not change that.
         EXPECT_FALSE(p.guest.client.isMaster());
         p.guest.client.LeaveRoom();
         ASSERT_TRUE(p.Wait([&] {
             return p.guest.Find(RoomNotice::LeftRoom) && p.host.Find(RoomNotice::PlayerLeft);
         }));
     }},
    {"reliable object messages both ways, in the order sent",
     [](RelayedPair& p, const std::string& room) {
         p.Meet(room);
         p.host.client.CreateObject("syncCube", {});
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::ObjectCreated); }));
         // The id is taken from the guest's notice, so the guest is known to have the object
         // before it sends messages to its owner.
         const ObjectId object = p.guest.Find(RoomNotice::ObjectCreated)->object;
         // The two directions are interleaved and named apart: the guest should receive n0 to n19
         // and the host, as owner of the object, m0 to m19.
         for (int i = 0; i < 20; ++i) {
             p.host.client.SendToOthers(object, "n" + std::to_string(i), i);
             p.guest.client.SendToOwner(object, "m" + std::to_string(i), i);
         }
         ASSERT_TRUE(p.Wait([&] {
             return p.Count(p.guest, RoomNotice::ObjectMessage) == 20 &&
                    p.Count(p.host, RoomNotice::ObjectMessage) == 20;
         })) << "reliable messages lost";
         // The wait above ended with exactly 20 object messages on the guest's side, so `names`
         // has 20 entries and the indexing below stays in range.
         std::vector<std::string> names;
         for (const RoomNotification& n : p.guest.heard)
             if (n.kind == RoomNotice::ObjectMessage) names.push_back(n.name);
         for (int i = 0; i < 20; ++i) EXPECT_EQ(names[i], "n" + std::to_string(i));
     }},
    {"a cached event reaches a later joiner; events reach their targets",
     [](RelayedPair& p, const std::string& room) {
         p.host.client.CreateRoom(room);
         ASSERT_TRUE(p.Wait([&] { return p.host.Find(RoomNotice::JoinedRoom); }));
         // Raised while the host is alone in the room. There are no others to receive it yet, so
         // the guest can get it later only from the room's cache.
         p.host.client.RaiseEvent(1, "cached", net::EventTarget::Others, {}, true, true);
         ASSERT_TRUE(p.Wait([&] { return p.guest.client.lobby().count(room) > 0; }));
         p.guest.client.JoinRoom(room);
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::Event); }));
         EXPECT_EQ(p.guest.Find(RoomNotice::Event)->code, 1u);
         // The target All includes the sender, which is why the wait below also expects the guest
         // to hear its own event 2.
         p.guest.client.RaiseEvent(2, nullptr, net::EventTarget::All);
         p.guest.client.RaiseEvent(3, nullptr, net::EventTarget::Master);
         auto heard = [](const Player& who, std::uint64_t code) {
             return who.Find(RoomNotice::Event, 0,
                             [&](const RoomNotification& n) { return n.code == code; });
         };
         ASSERT_TRUE(
             p.Wait([&] { return heard(p.host, 2) && heard(p.guest, 2) && heard(p.host, 3); }));
         // Checked once the host has event 3, so its delivery has taken place and was not merely
         // slow to start.
         EXPECT_FALSE(heard(p.guest, 3)) << "an event to the master reached another";
     }},
    {"the master's properties reach the room; another's are refused",
     [](RelayedPair& p, const std::string& room) {
         p.Meet(room);
         p.host.client.SetProperties(false, std::nullopt, {{"stage", 2}});
         ASSERT_TRUE(p.Wait([&] {
             // The default of 0 makes a missing "stage" differ from the expected 2, so the wait
             // cannot end before the property has arrived.
             return p.guest.Find(RoomNotice::PropertiesChanged) &&
                    p.guest.client.room()->custom.value("stage", 0) == 2;
         }));
         EXPECT_FALSE(p.guest.client.room()->open);
         // The guest tries to open the room that the master has just closed.
         const std::uint64_t request = p.guest.client.SetProperties(true, std::nullopt);
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::RequestFailed); }));
         EXPECT_EQ(p.guest.Find(RoomNotice::RequestFailed)->request, request);
         EXPECT_EQ(p.guest.Find(RoomNotice::RequestFailed)->error, RoomError::NotMaster);
     }},
    {"a random join finds the open room",
     [](RelayedPair& p, const std::string& room) {
         p.host.client.CreateRoom(room);
         ASSERT_TRUE(p.Wait([&] { return p.host.Find(RoomNotice::JoinedRoom); }));
         // No room is named and no listing awaited; the room just has to exist, which the host's
         // JoinedRoom shows. Earlier flows have left theirs, so this is the one to be found.
         p.guest.client.JoinRandomRoom();
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::JoinedRoom); }));
         EXPECT_EQ(p.guest.client.room()->name, room);
     }},
    {"a grant passes an object, which stays when its maker leaves",
     [](RelayedPair& p, const std::string& room) {
         p.Meet(room);
         p.host.client.CreateObject("syncCube", {});
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::ObjectCreated); }));
         const ObjectId object = p.guest.Find(RoomNotice::ObjectCreated)->object;
         // `you` is the guest's own actor in this room, read from the guest's client since it is
         // the one to receive the object.
         p.host.client.GrantObject(object, p.guest.client.room()->you);
         // The host leaves only after both sides have seen the change. Otherwise the object could
         // still count as the host's when it goes, and the flow would test something else.
         ASSERT_TRUE(p.Wait([&] {
             return p.host.Find(RoomNotice::OwnershipChanged) &&
                    p.guest.Find(RoomNotice::OwnershipChanged);
         }));
         p.host.client.LeaveRoom();
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::MasterSwitched); }));
         EXPECT_TRUE(p.guest.client.isMaster()) << "the master did not pass on";
         // Ownership and mastership pass separately: the grant moved the object, the host's
         // departure moved the master role. The object must survive the second.
         EXPECT_EQ(p.guest.client.room()->objects.count(object), 1u);
         EXPECT_FALSE(p.guest.Find(RoomNotice::ObjectDestroyed));
     }},
    {"a taken name and a missing room are refused by name",
     [](RelayedPair& p, const std::string& room) {
         p.host.client.CreateRoom(room);
         ASSERT_TRUE(p.Wait([&] { return p.guest.client.lobby().count(room) > 0; }));
         p.guest.client.CreateRoom(room);
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::RequestFailed); }));
         EXPECT_EQ(p.guest.Find(RoomNotice::RequestFailed)->error, RoomError::NameTaken);
         // Without this the NameTaken refusal would still be in the list and would satisfy the
         // next wait before the join is answered.
         p.guest.heard.clear();
         p.guest.client.JoinRoom(room + "-none");
         ASSERT_TRUE(p.Wait([&] { return p.guest.Find(RoomNotice::RequestFailed); }));
         EXPECT_EQ(p.guest.Find(RoomNotice::RequestFailed)->error, RoomError::NoSuchRoom);
     }},
};

TEST_F(RoomServerTest, EveryRoomFlowCompletesOverALossyNetwork) {
    Account a = WithCharacter("acc1", "ch1");
    Account b = WithCharacter("acc2", "ch2");
    // Only room traffic passes through the relay. Accounts and tickets use the database endpoint
    // directly, so losses cannot disturb the setup.
    engine::testing::LossyRelay relay(server_->roomEndpoint().port, {});
    ASSERT_NE(relay.port(), 0) << "the relay did not start";
    RoomClient::Settings near = Settings(Ticket(a, "acc1", "ch1"), relay.port());
    RoomClient::Settings far = Settings(Ticket(b, "acc2", "ch2"), relay.port());
    // The sign-in crosses the relay too and may need several tries, so both clients get a longer
    // connect timeout.
    near.connectTimeout = far.connectTimeout = 10s;
    Player host(near), guest(far);
    RelayedPair pair{host, guest};
    ASSERT_TRUE(pair.Wait(
        [&] { return host.Find(RoomNotice::Connected) && guest.Find(RoomNotice::Connected); }));
    int n = 0;
    for (const RelayedRoomFlow& flow : kRelayedRoomFlows) {
        SCOPED_TRACE(flow.what);
        // Find and Count look through the whole list, so notices of the previous flow would
        // otherwise pass for results of this one.
        host.heard.clear();
        guest.heard.clear();
        // The number gives each flow its own name, r1 to r7, so a listing of an earlier room is
        // never taken for the current one.
        flow.run(pair, "r" + std::to_string(++n));
        pair.BothLeave();
        // A failed ASSERT inside a flow or helper returns from that function alone. This check
        // stops the loop, since later flows rely on both players being back in the lobby.
        if (HasFatalFailure()) return;
    }
    // The flows never reconnect, so this shows that the first connections lasted through all of
    // them.
    EXPECT_TRUE(host.client.connected() && guest.client.connected());
    EXPECT_GT(relay.Stop(), 0) << "the relay dropped nothing: the test proves nothing";
}

TEST_F(RoomServerTest, AFloodDropsOnlyItsSender) {
    Account a = WithCharacter("acc1", "ch1");
    Account b = WithCharacter("acc2", "ch2");
    Account c = WithCharacter("acc3", "ch3");
    Player host(Settings(Ticket(a, "acc1", "ch1"))), guest(Settings(Ticket(b, "acc2", "ch2"))),
        flooder(Settings(Ticket(c, "acc3", "ch3")));
    ASSERT_TRUE(Until({&host, &guest, &flooder}, [&] {
        return host.Find(RoomNotice::Connected) && guest.Find(RoomNotice::Connected) &&
               flooder.Find(RoomNotice::Connected);
    }));
    host.client.CreateRoom("r");
    ASSERT_TRUE(Until({&host}, [&] { return host.Find(RoomNotice::JoinedRoom); }));
    guest.client.JoinRoom("r");
    flooder.client.JoinRoom("r");
    ASSERT_TRUE(Until({&host, &guest, &flooder}, [&] {
        return guest.Find(RoomNotice::JoinedRoom) && flooder.Find(RoomNotice::JoinedRoom);
    }));
    // All 5000 events are queued in one go, with no polling in between, and aimed at the master,
    // which is the host.
    for (int i = 0; i < 5000; ++i) flooder.client.RaiseEvent(7, i, net::EventTarget::Master);
    // The flooder must learn that it was dropped and the host must see a player leave, so the room
    // has let go of it as well.
    ASSERT_TRUE(Until(
        {&host, &guest, &flooder},
        [&] { return flooder.Find(RoomNotice::Disconnected) && host.Find(RoomNotice::PlayerLeft); },
        10s))
        << "the flood was served";
    // The guest's list is not cleared here; searching from this position finds only what arrives
    // after the flood.
    const std::size_t mark = guest.heard.size();
    host.client.RaiseEvent(8, "still here", net::EventTarget::Others);
    ASSERT_TRUE(Until({&host, &guest}, [&] {
        return guest.Find(RoomNotice::Event, mark,
                          [](const RoomNotification& n) { return n.code == 8; });
    }));
    EXPECT_TRUE(host.client.connected());
    EXPECT_TRUE(guest.client.connected());
}

TEST_F(RoomServerTest, SigtermLetsTheRoomsGoAndExitsZero) {
    Account a = WithCharacter("acc1", "ch1");
    Player host(Settings(Ticket(a, "acc1", "ch1")));
    ASSERT_TRUE(Until({&host}, [&] { return host.Find(RoomNotice::Connected); }));
    host.client.CreateRoom("r");
    ASSERT_TRUE(Until({&host}, [&] { return host.Find(RoomNotice::JoinedRoom); }));
    // Drops the database connection first, so the room player is the one client of this test still
    // connected when the server is told to stop.
    a.backend.reset();
    // Stop returns the process's exit code. The player is not polled meanwhile and hears of its
    // disconnection afterwards, when the server has already gone.
    EXPECT_EQ(server_->Stop(), 0);
    ASSERT_TRUE(Until({&host}, [&] { return host.Find(RoomNotice::Disconnected); }));
}

TEST(RoomServerAlone, TheRoomsRunWithoutADatabase) {
    db::testing::TempDir dir;
    // No store is given and only the rooms are started, so there is no database to ask for a
    // ticket.
    ServerProcess rooms({"--keys", (dir.path() / "keys").string()}, Services::Rooms);
    ASSERT_TRUE(rooms.started());
    std::string error;
    // The test signs its own ticket with the key in the server's directory. Loading it after the
    // start check makes it the same key that the running process uses.
    const auto signer = net::TicketSigner::LoadOrCreate(dir.path() / "keys", &error);
    ASSERT_TRUE(signer) << error;
    RoomClient::Settings s;
    s.server = rooms.roomEndpoint();
    s.serverKey = *net::ReadPublicKeyFile(dir.path() / "keys" / "server.pub", &error);
    s.ticket = signer->Sign({"acc1", "ch1", net::UnixNow() + 60});
    Player p(s);
    ASSERT_TRUE(Until({&p}, [&] { return p.Find(RoomNotice::Connected); }));
    EXPECT_EQ(rooms.Stop(), 0);
}

}  // namespace
}  // namespace engine::rooms
