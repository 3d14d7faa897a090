// How streams start, learn their ids and end: avatars named by their owners, the NPC id
// handshake from both sides, what an owner sends before the room knows its instance, the
// lock-on's suppression, and where a call goes or applies by who owns the stream.

#include <gtest/gtest.h>

#include "game/online/room_service_manager.h"
#include "stream_fixture.h"

namespace tharnvale::testing {
namespace {

// A fixture with two raw players beside this game. "ch-p1" is added first, so Meet() has it make
// the room and this game joins as a guest; the tests let it own the replicas and send the calls.
// "ch-p2" is the bystander whose record shows what reached others.
class StreamHandshakes : public StreamRoomTest {
protected:
    void SetUp() override {
        StreamRoomTest::SetUp();
        peer = &AddPeer("ch-p1");
        other = &AddPeer("ch-p2");
        // Meet() must come after both AddPeer calls: it joins the peers it finds and waits until
        // everyone counts peers.size() + 1 players, here three.
        Meet();
    }
    Peer* peer = nullptr;
    Peer* other = nullptr;
};

TEST_F(StreamHandshakes, AReplicaAsksTheOwnerForItsNpcAndBindsOnlyANamedOne) {
    struct Case {
        const char* answer;
        bool bound;
    };
    for (const Case c : {Case{"npc_7", true}, Case{"", false}}) {
        SCOPED_TRACE(c.answer);
        // The receiver outlives a pass of the loop, so the binding of the first case would
        // otherwise be counted in the second.
        receiver.bound.clear();
        StreamComponent* replica = PeerStream(*peer, kNpcStreamTemplate);
        ASSERT_TRUE(replica);
        EXPECT_FALSE(replica->IsMine());
        // Nothing in the test asks: the replica sends SetGUIDAsk by itself while Pump() runs
        // frames, and its owner hears it under this replica's object id.
        ASSERT_TRUE(Pump(
            [&] { return !peer->Calls(StreamCall::SetGUIDAsk, replica->objectId()).empty(); }));
        EXPECT_EQ(peer->Calls(StreamCall::SetGUIDAsk, replica->objectId())[0].sender,
                  us().room()->you);
        // On the wire a call's name is its enum number as text, and its arguments are a JSON array
        // in order.
        peer->client.SendToActor(replica->objectId(), us().room()->you,
                                 std::to_string(int(StreamCall::SetGUID)), Json::array({c.answer}));
        // The wait is on the last call's name because it serves both cases; the second binds
        // nothing that could be waited for.
        ASSERT_TRUE(Pump([&] { return replica->lastCall() == "SetGUID"; }));
        EXPECT_EQ(replica->guid(), c.answer);
        EXPECT_EQ(replica->cashedOwnerID, "ch-p1");
        // This must be an ASSERT, since the lines below index bound[0].
        ASSERT_EQ(receiver.bound.size(), c.bound ? 1u : 0u);
        if (c.bound) {
            EXPECT_EQ(receiver.bound[0].first, replica);
            EXPECT_EQ(receiver.bound[0].second, c.answer);
            EXPECT_EQ(NetworkObjects::NpcStreamOf(c.answer), replica) << "found for its NPC";
        }
    }
}

// Setting the id on an instance this game owns neither enters it in the lookup by NPC nor tells
// the receiver. The id only serves as the answer when a replica elsewhere asks.
TEST_F(StreamHandshakes, TheOwnerAnswersItsNpcsIdToTheAskerAlone) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    ASSERT_TRUE(own);
    own->SetGUID("npc_3");
    EXPECT_EQ(NetworkObjects::NpcStreamOf("npc_3"), nullptr) << "our own NPC waits for nothing";
    EXPECT_TRUE(receiver.bound.empty()) << "the owner binds nothing";
    peer->client.SendToOwner(own->objectId(), std::to_string(int(StreamCall::SetGUIDAsk)),
                             Json::array());
    ASSERT_TRUE(Pump([&] { return !peer->Calls(StreamCall::SetGUID).empty(); }));
    EXPECT_EQ(peer->Calls(StreamCall::SetGUID)[0].data, Json::array({"npc_3"}));
    // An absence can't be waited for, so frames run for 300 ms to let a stray answer reach the
    // second player before the check.
    Settle();
    EXPECT_TRUE(other->Calls(StreamCall::SetGUID).empty());
}

TEST_F(StreamHandshakes, AvatarsAreTheirOwnersAndGoWithThem) {
    StreamComponent* own = OwnStream(kAvatarStreamTemplate);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->guid(), kUs);
    EXPECT_TRUE(own->IsMine());
    StreamComponent* theirs = PeerStream(*peer, kAvatarStreamTemplate);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->guid(), "ch-p1");
    EXPECT_FALSE(theirs->IsMine());
    EXPECT_EQ(theirs->ownerNickname(), "ch-p1");
    // Only the replica is announced to the receiver; our own avatar started earlier and left no
    // entry.
    EXPECT_EQ(receiver.started, std::vector<std::string>{"ch-p1"});
    EXPECT_EQ(NetworkObjects::Count(), 2u);

    peer->client.LeaveRoom();
    ASSERT_TRUE(Pump([&] { return !receiver.gone.empty(); }));
    EXPECT_EQ(receiver.gone, std::vector<std::string>{"ch-p1"});
    EXPECT_EQ(NetworkObjects::Count(), 1u);

    // The id is taken before Destroy, so the stream itself isn't read afterwards.
    const std::uint64_t id = own->objectId();
    NetworkObjects::Destroy(own);
    EXPECT_EQ(NetworkObjects::Count(), 0u);
    // The local count drops at once, but the room's removal takes frames to arrive. The second
    // player is the witness because the first has already left.
    ASSERT_TRUE(Pump([&] { return !other->client.room()->objects.count(id); }));
    EXPECT_EQ(receiver.gone, std::vector<std::string>{"ch-p1"}) << "our own avatar removes nothing";
}

TEST_F(StreamHandshakes, AnNpcStreamWhoseOwnerLeavesNamesThePlayerItWasHadFrom) {
    StreamComponent* bound = PeerStream(*peer, kNpcStreamTemplate);
    StreamComponent* unbound = PeerStream(*peer, kNpcStreamTemplate);
    ASSERT_TRUE(bound && unbound);
    peer->client.SendToActor(bound->objectId(), us().room()->you,
                             std::to_string(int(StreamCall::SetGUID)), Json::array({"npc_1"}));
    // Only this stream is given an id, and with it the name of the player it came from; the other
    // stays as it was built.
    ASSERT_TRUE(Pump([&] { return bound->guid() == "npc_1"; }));
    std::vector<std::string> heard;
    bound->OnDestroyed += engine::Action<const std::string&>(
        [&](const std::string& who) { heard.push_back("bound " + who); });
    unbound->OnDestroyed += engine::Action<const std::string&>(
        [&](const std::string& who) { heard.push_back("unbound " + who); });
    peer->client.LeaveRoom();
    ASSERT_TRUE(Pump([&] { return NetworkObjects::Count() == 0; }));
    // One entry proves both halves: the bound stream passes "ch-p1" to its handler, and the
    // unbound one goes without raising the event.
    EXPECT_EQ(heard, std::vector<std::string>{"bound ch-p1"});
}

TEST_F(StreamHandshakes, AGuestJoiningFindsTheStreamsAlreadyThere) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    StreamComponent* theirs = PeerStream(*peer, kAvatarStreamTemplate);
    ASSERT_TRUE(own && theirs);
    us().LeaveRoom();
    // Leaving clears every stream here, our own NPC's included, and the receiver is told of the
    // peer's avatar as if that player had gone.
    ASSERT_TRUE(Pump([&] { return !us().room() && NetworkObjects::Count() == 0; }));
    EXPECT_EQ(receiver.gone, std::vector<std::string>{"ch-p1"});
    // The list still holds "ch-p1" from the first meeting, which would make two entries after the
    // return.
    receiver.started.clear();
    us().JoinRoom("r");
    // One and not two: the peer's avatar is built again from the room's state, while our own NPC
    // stream did not outlast our leaving.
    ASSERT_TRUE(Pump([&] { return NetworkObjects::Count() == 1; }));
    EXPECT_EQ(receiver.started, std::vector<std::string>{"ch-p1"});
}

TEST_F(StreamHandshakes, WhatTheOwnerSendsBeforeTheRoomAnswersGoesOutInOrderAfter) {
    // Instantiate is called directly because OwnStream() would wait for the id, and the calls
    // below must be made while it is still 0.
    StreamComponent* stream = NetworkObjects::Instantiate(kNpcStreamTemplate, {1, 2, 3}, {});
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->objectId(), 0u);
    EXPECT_TRUE(stream->IsMine());
    stream->ExecuteAttack(2);
    stream->SendBlock(true);
    stream->Death();
    // Death is sent last, so once it is heard the two calls before it should be in the peer's
    // record too.
    ASSERT_TRUE(Pump([&] { return !peer->Calls(StreamCall::Death).empty(); }));
    std::vector<std::string> order;
    for (const RoomNotification& n : peer->heard)
        if (n.kind == RoomNotice::ObjectMessage && n.object == stream->objectId())
            order.push_back(n.name + " " + n.data.dump());
    // Each entry is the call number and its arguments: ExecuteAttack(2) gives "5 [2]",
    // SendBlock(true) gives "2 [true]" and Death() gives "26 []".
    EXPECT_EQ(order, (std::vector<std::string>{"5 [2]", "2 [true]", "26 []"}));
    EXPECT_TRUE(receiver.applied.empty());
}

TEST_F(StreamHandshakes, AnUnchangedLockOnIsNotSentAgain) {
    StreamComponent* own = OwnStream(kAvatarStreamTemplate);
    ASSERT_TRUE(own);
    // Each target is compared with the one before. The first "noTm" equals the starting value and
    // is held back, as are the second "npc_1" and the repeated "noTm", so six calls leave three
    // messages.
    for (const char* target : {"noTm", "npc_1", "npc_1", "noTm", "noTm", "ch-p1"})
        own->SendLockTarget(target);
    EXPECT_EQ(own->latestLockGUID(), "ch-p1");
    ASSERT_TRUE(Pump([&] { return peer->Calls(StreamCall::SendLockTarget).size() >= 3; }));
    // The wait above ends at three messages; these extra frames give a wrongly sent fourth time to
    // show.
    Settle();
    std::vector<std::string> sent;
    for (const RoomNotification& n : peer->Calls(StreamCall::SendLockTarget))
        sent.push_back(n.data[0].get<std::string>());
    EXPECT_EQ(sent, (std::vector<std::string>{"npc_1", "noTm", "ch-p1"}));
}

TEST_F(StreamHandshakes, OwnershipChoosesWhetherACallIsSentOrApplied) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    StreamComponent* replica = PeerStream(*peer, kAvatarStreamTemplate);
    ASSERT_TRUE(own && replica);
    // One row is a call made on one stream. `sent` is the call number looked for both at the peer
    // and in the local receiver, so appliedHere and peerHears speak of the same call.
    struct Case {
        const char* what;
        StreamComponent* stream;
        std::function<void(StreamComponent&)> call;
        StreamCall sent;
        bool appliedHere;
        bool peerHears;
    };
    // Broadcasts leave from the owner and are applied locally on a replica; requests do the
    // reverse. Two rows expect neither: defence set on a replica, and the owner asking itself.
    const Case cases[] = {
        {"a broadcast on the owner", own, [](StreamComponent& s) { s.SendBlock(true); },
         StreamCall::SendBlock, false, true},
        {"a broadcast on a replica", replica, [](StreamComponent& s) { s.SendBlock(true); },
         StreamCall::SendBlock, true, false},
        {"a request on a replica", replica, [](StreamComponent& s) { s.ManaBurn(5); },
         StreamCall::ManaBurn, false, true},
        {"a request on the owner", own, [](StreamComponent& s) { s.ManaBurn(5); },
         StreamCall::ManaBurn, true, false},
        {"defence on the owner", own,
         [](StreamComponent& s) {
             s.SendDefence({3, 4});
         },
         StreamCall::SetDefence, false, true},
        {"defence on a replica", replica,
         [](StreamComponent& s) {
             s.SendDefence({3, 4});
         },
         StreamCall::SetDefence, false, false},
        {"asking a replica's owner", replica, [](StreamComponent& s) { s.GetDefence(); },
         StreamCall::GetDefence, false, true},
        {"asking oneself", own, [](StreamComponent& s) { s.GetDefence(); }, StreamCall::GetDefence,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receiver.applied.clear();
        // The peer keeps all it hears, so each row compares with the count before its call, for
        // that call and object only.
        const std::size_t heard = peer->Calls(c.sent, c.stream->objectId()).size();
        c.call(*c.stream);
        // A fixed time rather than a condition, as some rows expect nothing to happen.
        Settle(std::chrono::milliseconds(150));
        ASSERT_EQ(receiver.applied.size(), c.appliedHere ? 1u : 0u);
        if (c.appliedHere) {
            EXPECT_EQ(receiver.applied[0].call, c.sent);
            EXPECT_EQ(receiver.applied[0].sender.actor, us().room()->you);
        }
        EXPECT_EQ(peer->Calls(c.sent, c.stream->objectId()).size() - heard, c.peerHears ? 1u : 0u);
    }
}

TEST_F(StreamHandshakes, TheMastersProgressGoesToAGuestsAvatarAndIsKeptThere) {
    StreamComponent* own = OwnStream(kAvatarStreamTemplate);
    ASSERT_TRUE(own);
    // HostProgress is static, so a value left by another test could satisfy the wait below; it is
    // put back at the end for the same reason.
    RoomServiceManager::HostProgress = RoomServiceManager::kUnknownProgress;
    peer->client.SendToOwner(own->objectId(), std::to_string(int(StreamCall::SetGlobalProgress)),
                             Json::array({12}));
    ASSERT_TRUE(Pump([&] { return RoomServiceManager::HostProgress == 12; }));
    RoomServiceManager::HostProgress = RoomServiceManager::kUnknownProgress;
}

// This game the master: a guest's avatar that starts here is sent the master's progress.
TEST(StreamMaster, AGuestsAvatarIsSentTheMastersProgress) {
    // This test builds its own setup because Meet() has a peer make the room, and here this game
    // must make it.
    engine::rooms::testing::LocalRoomServer server;
    engine::Engine engine;
    RecordingReceiver receiver;
    receiver.progress = 7;
    IStreamReceiver::Install(&receiver);
    NetworkObjects::Keep(engine);
    auto& rooms = engine.System<engine::rooms::RoomConnection>();
    rooms.Connect(server.Settings("ch-master"));
    Peer guest(server, "ch-guest");
    auto pump = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine.Frame(1.0f / 60);
            for (RoomNotification& n : guest.client.Poll()) guest.heard.push_back(std::move(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The condition is tested once more, so the result tells success from running out of time;
        // it must therefore be harmless to evaluate repeatedly.
        return done();
    };
    // The client may not exist in the first frames, so it is tested before it is used.
    ASSERT_TRUE(pump([&] { return rooms.client() && rooms.client()->connected(); }));
    rooms.client()->CreateRoom("m");
    ASSERT_TRUE(
        pump([&] { return rooms.client()->room().has_value() && guest.client.connected(); }));
    guest.client.JoinRoom("m");
    ASSERT_TRUE(pump([&] { return guest.client.room().has_value(); }));
    guest.client.CreateObject(std::string(kAvatarStreamTemplate), {});
    ASSERT_TRUE(pump([&] { return !guest.Calls(StreamCall::SetGlobalProgress).empty(); }));
    EXPECT_EQ(guest.Calls(StreamCall::SetGlobalProgress)[0].data, Json::array({7}));
    EXPECT_EQ(receiver.started, std::vector<std::string>{"ch-guest"});
    // The receiver is a local that is destroyed before the engine, so it is uninstalled while it
    // still exists.
    IStreamReceiver::Install(nullptr);
}

}  // namespace
}  // namespace tharnvale::testing
