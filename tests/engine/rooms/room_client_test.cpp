// The client library against a room service on 127.0.0.1 in this process: the flows a game
// goes through, the notifications it hears, in order, on the thread that polls, and the
// ways a connection ends with its cause.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "engine/net/net_server.h"
#include "engine/rooms/room_client.h"
#include "engine/rooms/room_service.h"
#include "local_room_server.h"
#include "room_players.h"

namespace engine::rooms {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using testing::LocalRoomServer;
using testing::Player;
using testing::Until;

// Takes two clients through one room, from sign-in to disconnect. Each step marks a place in
// heard, acts, waits with Until and checks what came after the mark, so the steps build on one
// another and cannot be reordered. Player a makes the room and is actor 1; b joins it and is actor
// 2.
TEST(RoomClient, AHostAndAGuestGoThroughARoomAndHearItInOrder) {
    LocalRoomServer server;
    Player a(server.Settings("ch-a")), b(server.Settings("ch-b"));
    // The whole lobby follows the sign-in, maybe in a later poll: both are heard first.
    ASSERT_TRUE(Until({&a, &b}, [&] {
        return a.Find(RoomNotice::LobbyChanged) && b.Find(RoomNotice::LobbyChanged);
    }));
    EXPECT_TRUE(a.Find(RoomNotice::Connected));
    EXPECT_EQ(a.client.nickname(), "ch-a") << "the nickname is the ticket's character";
    const std::string name = "12.3_-05.7_300.0_Ann_ch-a";

    std::size_t mark = a.heard.size();
    a.client.CreateRoom(name);
    ASSERT_TRUE(Until({&a, &b}, [&] { return a.Find(RoomNotice::JoinedRoom, mark); }));
    // The whole list is compared, so an extra notice before or between these two would fail here
    // as well.
    EXPECT_EQ(a.KindsSince(mark),
              (std::vector<RoomNotice>{RoomNotice::CreatedRoom, RoomNotice::JoinedRoom}));
    EXPECT_TRUE(a.client.isMaster());
    // b has asked for nothing yet: it learns of the room from the lobby, where the one player
    // counted is a, its creator.
    ASSERT_TRUE(Until({&a, &b}, [&] { return b.client.lobby().count(name) > 0; }));
    EXPECT_EQ(b.client.lobby().at(name).players, 1u);

    // CreateObject returns the number of its request, not the object's id. The id comes later in
    // the ObjectCreated notice, which carries the same request number and so can be matched to the
    // call.
    const std::uint64_t made = a.client.CreateObject("syncCube", {{1, 2, 3}, {0, 0, 0, 1}});
    // Raised while a is alone in the room, so b can hear it just one way: from the room's cache
    // when it joins.
    a.client.RaiseEvent(5, Json::array({"cached"}), net::EventTarget::Others, {}, true, true);
    ASSERT_TRUE(Until({&a}, [&] { return a.Find(RoomNotice::ObjectCreated, mark); }));
    // Copied rather than kept as a pointer: later polls append to heard, which may move its
    // elements.
    const RoomNotification created = *a.Find(RoomNotice::ObjectCreated, mark);
    EXPECT_EQ(created.request, made);
    EXPECT_EQ(created.actor, a.client.room()->you);
    const ObjectId object = created.object;

    mark = b.heard.size();
    b.client.JoinRoom(name);
    // The event is the last of the three notices b should hear, so once it is there the list
    // compared below is complete.
    ASSERT_TRUE(Until({&a, &b}, [&] {
        return b.Find(RoomNotice::Event, mark) && a.Find(RoomNotice::PlayerEntered);
    }));
    EXPECT_EQ(b.KindsSince(mark),
              (std::vector<RoomNotice>{RoomNotice::JoinedRoom, RoomNotice::ObjectCreated,
                                       RoomNotice::Event}))
        << "the room whole: its objects, then its cached events";
    EXPECT_EQ(b.Find(RoomNotice::Event, mark)->sender, 1u);
    EXPECT_EQ(b.Find(RoomNotice::JoinedRoom, mark)->players, 2u);
    EXPECT_EQ(b.Find(RoomNotice::JoinedRoom, mark)->master, 1u);
    EXPECT_EQ(b.client.room()->objects.at(object).pose.position[2], 3.0);
    EXPECT_EQ(b.client.room()->actors.at(1), "ch-a");
    EXPECT_EQ(a.Find(RoomNotice::PlayerEntered)->name, "ch-b");

    mark = a.heard.size();
    // b's mark is not moved again: its searches for the grant, the properties and the new master
    // all start from here.
    const std::size_t markB = b.heard.size();
    a.client.SendToOthers(object, "SendBlock", Json::array({true}));
    b.client.SendToOthers(object, "NotMine", nullptr);  // dropped: b does not own it
    b.client.SendToOwner(object, "ManaBurn", Json::array({5}));
    a.client.SendStream({{object, Json::array({1.5, 2, 3})}});
    ASSERT_TRUE(Until({&a, &b}, [&] {
        return a.Find(RoomNotice::ObjectMessage, mark) && b.Find(RoomNotice::StreamRecord, markB) &&
               b.Find(RoomNotice::ObjectMessage, markB);
    }));
    // This pointer leads into a.heard and holds until the next poll, which comes after its last
    // use.
    const RoomNotification* burn = a.Find(RoomNotice::ObjectMessage, mark);
    EXPECT_EQ(burn->name, "ManaBurn");
    EXPECT_EQ(burn->sender, 2u);
    EXPECT_EQ(burn->data, Json::array({5}));
    // b asked for NotMine before ManaBurn, so the wait for ManaBurn also gave NotMine its time to
    // turn up.
    EXPECT_FALSE(a.Find(RoomNotice::ObjectMessage, mark,
                        [](const RoomNotification& n) { return n.name == "NotMine"; }));
    EXPECT_EQ(b.Find(RoomNotice::ObjectMessage, markB)->name, "SendBlock");
    EXPECT_EQ(b.Find(RoomNotice::StreamRecord, markB)->data, Json::array({1.5, 2, 3}));

    // Actor 2 is b. The grant has to come before a leaves, because an owner's objects go with it;
    // the last check on b's room relies on this one having changed hands.
    a.client.GrantObject(object, 2);
    a.client.SetProperties(false, std::nullopt, {{"boss", 1}});
    // a hears its own grant and properties too, maybe a poll after b: both, before a leaves.
    ASSERT_TRUE(Until({&a, &b}, [&] {
        return b.Find(RoomNotice::OwnershipChanged, markB) &&
               b.Find(RoomNotice::PropertiesChanged, markB) &&
               a.Find(RoomNotice::OwnershipChanged, mark) &&
               a.Find(RoomNotice::PropertiesChanged, mark);
    }));
    EXPECT_EQ(b.client.room()->objects.at(object).owner, 2u);
    EXPECT_FALSE(b.client.room()->open);
    EXPECT_EQ(b.client.room()->custom, Json({{"boss", 1}}));

    mark = a.heard.size();
    a.client.LeaveRoom();
    ASSERT_TRUE(Until({&a, &b}, [&] {
        return a.Find(RoomNotice::LobbyChanged, mark) && b.Find(RoomNotice::MasterSwitched, markB);
    }));
    // At least two, not exactly two: further lobby changes may follow in the same polls, but the
    // first two kinds and their order are fixed. The size check also guards the indexing below.
    ASSERT_GE(a.KindsSince(mark).size(), 2u);
    EXPECT_EQ(a.KindsSince(mark)[0], RoomNotice::LeftRoom);
    EXPECT_EQ(a.KindsSince(mark)[1], RoomNotice::LobbyChanged);
    EXPECT_EQ(a.client.lobby().at(name).players, 1u) << "back in the lobby, b's room listed";
    EXPECT_FALSE(a.client.room());
    EXPECT_TRUE(b.client.isMaster());
    EXPECT_TRUE(b.client.room()->objects.count(object)) << "granted away, it stays with b";

    a.client.Disconnect();
    ASSERT_TRUE(Until({&a}, [&] { return a.Find(RoomNotice::Disconnected); }));
    EXPECT_FALSE(a.client.connected());
}

// Each request fails on purpose, and its failure must carry the number that the call returned, the
// kind of request, the error and a detail text that contains the error's name.
TEST(RoomClient, RefusedRequestsAreNamedToTheirCaller) {
    LocalRoomServer server;
    Player a(server.Settings("ch-a"));
    ASSERT_TRUE(Until({&a}, [&] { return a.Find(RoomNotice::Connected); }));
    struct Case {
        const char* what;
        std::function<std::uint64_t()> ask;
        net::MessageKind failed;
        RoomError error;
    };
    const Case cases[] = {
        {"a join of no room", [&] { return a.client.JoinRoom("none"); }, net::MessageKind::RoomJoin,
         RoomError::NoSuchRoom},
        {"a random join with no room", [&] { return a.client.JoinRandomRoom(); },
         net::MessageKind::RoomJoinRandom, RoomError::NoRoomToJoin},
        {"a leave outside a room", [&] { return a.client.LeaveRoom(); },
         net::MessageKind::RoomLeave, RoomError::NotInRoom},
    };
    for (const Case& c : cases) {
        const std::uint64_t request = c.ask();
        // Matching on the request number lets the search start at 0: failures left in heard by
        // earlier cases have other numbers and are passed over.
        ASSERT_TRUE(Until({&a}, [&] {
            return a.Find(RoomNotice::RequestFailed, 0,
                          [&](const RoomNotification& n) { return n.request == request; });
        })) << c.what;
        // The wait above has just found this notice and nothing was polled since, so the pointer
        // is not null.
        const RoomNotification* n =
            a.Find(RoomNotice::RequestFailed, 0,
                   [&](const RoomNotification& f) { return f.request == request; });
        EXPECT_EQ(n->failed, c.failed) << c.what;
        EXPECT_EQ(n->error, c.error) << c.what;
        EXPECT_NE(n->detail.find(RoomErrorName(c.error)), std::string::npos) << n->detail;
    }
}

// Starts from settings that would work and spoils one part of them per case. The client must then
// report Disconnected, with a detail naming the cause, and never Connected.
TEST(RoomClient, AConnectionThatCannotGoOnEndsWithItsCause) {
    LocalRoomServer server;
    struct Case {
        const char* what;
        std::function<void(RoomClient::Settings&)> spoil;
        const char* cause;
    };
    // The second case flips a single bit of the expected server key, so the server that answers is
    // sound but is not the one the client was told to expect.
    const Case cases[] = {
        {"a ticket of another signer",
         [](RoomClient::Settings& s) {
             // The ticket is well formed and has 60 seconds left; its signature, made with a fresh
             // signer's key, is what the server must refuse.
             s.ticket = net::TicketSigner::Generate().Sign({"x", "ch-x", net::UnixNow() + 60});
         },
         "refused the sign-in"},
        {"another server's key", [](RoomClient::Settings& s) { s.serverKey[0] ^= 1; },
         "did not prove"},
        {"no server there",
         [](RoomClient::Settings& s) {
             // The timeout is cut to 300 ms so that the client gives up well within the five
             // seconds Until waits.
             s.server.port = 9;
             s.connectTimeout = 300ms;
         },
         "no answer"},
    };
    for (const Case& c : cases) {
        // Settings are made anew for each case, so what one case spoils does not carry over to the
        // next, although the server is shared.
        RoomClient::Settings settings = server.Settings("ch-a");
        c.spoil(settings);
        Player p(settings);
        ASSERT_TRUE(Until({&p}, [&] { return p.Find(RoomNotice::Disconnected); })) << c.what;
        EXPECT_FALSE(p.Find(RoomNotice::Connected)) << c.what;
        EXPECT_NE(p.Find(RoomNotice::Disconnected)->detail.find(c.cause), std::string::npos)
            << c.what << ": " << p.Find(RoomNotice::Disconnected)->detail;
    }
}

}  // namespace
}  // namespace engine::rooms

namespace engine::rooms {
namespace {

// A game quitting while its room connection is still being made must not wait out the
// connection's timeout.
TEST(RoomClient, LettingGoWhileConnectingDoesNotWaitOutTheTimeout) {
    // The margins are wide on purpose: waiting out the timeout would take nearly five seconds from
    // the reset, while the test allows two.
    RoomClient::Settings s;
    s.server = {"127.0.0.1", 9};  // nothing answers there
    s.connectTimeout = std::chrono::seconds(5);
    auto client = std::make_unique<RoomClient>(s);
    // Gives the attempt time to get under way, so that the reset meets a connection in the making.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace engine::rooms
