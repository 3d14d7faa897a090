// Taking an NPC over: the owner grants in the room before it answers, a takeover completes
// only on the change of its own instance, two requests at once hand it to one, and a request
// that reaches the owner just after it handed the NPC on follows it with its asker.

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace tharnvale::testing {
namespace {

// A fixture with this game and two raw players, for handing an NPC stream between them. The tests
// set receiver.onApply to play the NPC's part, deciding whether a request is granted or refused,
// and then compare what each player heard with who owns the instance.
class StreamTakeover : public StreamRoomTest {
protected:
    void SetUp() override {
        StreamRoomTest::SetUp();
        first = &AddPeer("ch-p1");
        second = &AddPeer("ch-p2");
        Meet();
    }
    static std::string Name(StreamCall call) { return std::to_string(int(call)); }
    // Reads the owner from this peer's own copy of the room, which changes only as the peer is
    // polled, so it may lag behind the other players. An object the copy lacks gives 0. The peer
    // must be in a room.
    engine::rooms::ActorNumber OwnerInRoom(Peer& peer, engine::rooms::ObjectId id) {
        auto& objects = peer.client.room()->objects;
        return objects.count(id) ? objects.at(id).owner : 0;
    }
    Peer* first = nullptr;
    Peer* second = nullptr;
};

TEST_F(StreamTakeover, ARequesterCompletesOnlyOnItsOwnInstancesChange) {
    StreamComponent* wanted = PeerStream(*first, kNpcStreamTemplate);
    // A second instance of the same owner and template, so that only the object id can tell the
    // two changes apart.
    StreamComponent* another = PeerStream(*first, kNpcStreamTemplate);
    ASSERT_TRUE(wanted && another);
    first->client.SendToActor(wanted->objectId(), us().room()->you, Name(StreamCall::SetGUID),
                              Json::array({"npc_2"}));
    // The previous owner's name is filled in here so that the check after the takeover can show it
    // being cleared.
    ASSERT_TRUE(Pump([&] { return wanted->cashedOwnerID == "ch-p1"; }));
    int completed = 0;
    // As the NPC does: a granted answer asks for the instance and completes once it is here.
    receiver.onApply = [&](StreamComponent& s, StreamCall call, const StreamCallArgs& args,
                           const StreamSender&) {
        if (call == StreamCall::AnswerTransfer && args.flag.value_or(false))
            s.TransferOwnerForMine(engine::Action<>([&] { ++completed; }));
    };
    wanted->CanBeUsedAsMine();
    // CanBeUsedAsMine on a replica reaches the owner as CanBeUsedFromOther.
    ASSERT_TRUE(Pump([&] { return !first->Calls(StreamCall::CanBeUsedFromOther).empty(); }));
    EXPECT_EQ(first->Calls(StreamCall::CanBeUsedFromOther)[0].sender, us().room()->you);

    // The answer before the grant: the completion waits for this instance to be ours.
    first->client.SendToActor(wanted->objectId(), us().room()->you,
                              Name(StreamCall::AnswerTransfer), Json::array({true}));
    // The pending flag shows that the answer was applied and TransferOwnerForMine has stored its
    // action, with the instance still the peer's.
    ASSERT_TRUE(Pump([&] { return wanted->takeoverPending(); }));
    first->client.GrantObject(another->objectId(), us().room()->you);
    ASSERT_TRUE(Pump([&] { return another->IsMine(); }));
    // Extra frames give a wrong completion time to run before the count is read.
    Settle(std::chrono::milliseconds(100));
    EXPECT_EQ(completed, 0) << "another instance's change completes nothing";
    first->client.GrantObject(wanted->objectId(), us().room()->you);
    ASSERT_TRUE(Pump([&] { return wanted->IsMine(); }));
    // No further wait is needed: the action has run by the time the instance is seen to be ours.
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(wanted->cashedOwnerID.empty());
    EXPECT_FALSE(wanted->takeoverPending());

    // Handed away and back: nothing is pending, so nothing runs again.
    wanted->GrantTakeover(first->actor(), "ch-p1");
    // The peer must see itself as owner again before it grants the instance back.
    ASSERT_TRUE(Pump([&] { return OwnerInRoom(*first, wanted->objectId()) == first->actor(); }));
    first->client.GrantObject(wanted->objectId(), us().room()->you);
    ASSERT_TRUE(Pump([&] { return wanted->IsMine(); }));
    EXPECT_EQ(completed, 1);
}

TEST_F(StreamTakeover, TheOwnerGrantsInTheRoomFirstThenAnswers) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    ASSERT_TRUE(own);
    own->SetGUID("npc_5");
    receiver.onApply = [&](StreamComponent& s, StreamCall call, const StreamCallArgs&,
                           const StreamSender& sender) {
        if (call == StreamCall::CanBeUsedFromOther) s.GrantTakeover(sender.actor, sender.nickname);
    };
    first->client.SendToOwner(own->objectId(), Name(StreamCall::CanBeUsedFromOther), Json::array());
    ASSERT_TRUE(Pump([&] { return !first->Calls(StreamCall::AnswerTransfer).empty(); }));
    EXPECT_EQ(first->Calls(StreamCall::AnswerTransfer)[0].data, Json::array({true}));
    EXPECT_EQ(first->Calls(StreamCall::AnswerTransfer)[0].sender, us().room()->you);
    // Positions are kept as index + 1, so that 0 means never heard. A change at index 3 and an
    // answer at index 5 give 4 and 6, and 4 < 6 passes.
    std::size_t changed = 0, answered = 0;
    for (std::size_t i = 0; i < first->heard.size(); ++i) {
        const RoomNotification& n = first->heard[i];
        if (n.kind == RoomNotice::OwnershipChanged && n.object == own->objectId()) changed = i + 1;
        if (n.kind == RoomNotice::ObjectMessage && n.name == Name(StreamCall::AnswerTransfer))
            answered = i + 1;
    }
    // Without this check a change that was never heard would stay 0 and pass the comparison below.
    ASSERT_NE(changed, 0u);
    EXPECT_LT(changed, answered) << "the room hands the instance over before the answer";
    EXPECT_EQ(OwnerInRoom(*first, own->objectId()), first->actor());
    EXPECT_FALSE(own->IsMine());
    // After a grant the former owner keeps the new owner's nickname here.
    EXPECT_EQ(own->cashedOwnerID, "ch-p1");
}

TEST_F(StreamTakeover, ARefusalAnswersTheAskerAlone) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    ASSERT_TRUE(own);
    receiver.onApply = [&](StreamComponent& s, StreamCall call, const StreamCallArgs&,
                           const StreamSender& sender) {
        if (call == StreamCall::CanBeUsedFromOther) s.RefuseTakeover(sender.actor);
    };
    first->client.SendToOwner(own->objectId(), Name(StreamCall::CanBeUsedFromOther), Json::array());
    ASSERT_TRUE(Pump([&] { return !first->Calls(StreamCall::AnswerTransfer).empty(); }));
    EXPECT_EQ(first->Calls(StreamCall::AnswerTransfer)[0].data, Json::array({false}));
    // A refusal sent to the whole room would reach the second player within these frames.
    Settle();
    EXPECT_TRUE(second->Calls(StreamCall::AnswerTransfer).empty());
    // Refusing changes no ownership: the instance is still ours after the answer.
    EXPECT_TRUE(own->IsMine());
}

TEST_F(StreamTakeover, TwoRequestsAtOnceHandTheNpcToOneOfThem) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    ASSERT_TRUE(own);
    own->SetGUID("npc_4");
    receiver.onApply = [&](StreamComponent& s, StreamCall call, const StreamCallArgs&,
                           const StreamSender& sender) {
        if (call == StreamCall::CanBeUsedFromOther) s.GrantTakeover(sender.actor, sender.nickname);
    };
    first->client.SendToOwner(own->objectId(), Name(StreamCall::CanBeUsedFromOther), Json::array());
    second->client.SendToOwner(own->objectId(), Name(StreamCall::CanBeUsedFromOther),
                               Json::array());
    // Both are here before this game reads either.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Either player may win, as the order in which the two requests arrive is not fixed.
    ASSERT_TRUE(Pump([&] {
        return !first->Calls(StreamCall::AnswerTransfer).empty() ||
               !second->Calls(StreamCall::AnswerTransfer).empty();
    }));
    // Time for a second answer or a second grant to appear, if one were sent.
    Settle();
    // Granting the first request ends our ownership, so the second, read after it, is no longer
    // applied and the handler doesn't run twice.
    EXPECT_EQ(AppliedOf(StreamCall::CanBeUsedFromOther).size(), 1u);
    Peer& winner = first->Calls(StreamCall::AnswerTransfer).empty() ? *second : *first;
    Peer& loser = &winner == first ? *second : *first;
    EXPECT_EQ(winner.Calls(StreamCall::AnswerTransfer).size(), 1u);
    // The loser hears neither a grant nor a refusal; it learns the outcome from the room's change
    // of owner.
    EXPECT_TRUE(loser.Calls(StreamCall::AnswerTransfer).empty());
    // The loser's copy of the room is asked because it had no part in the handover, so it shows
    // that the room itself agrees.
    EXPECT_EQ(OwnerInRoom(loser, own->objectId()), winner.actor());
    EXPECT_EQ(own->ownerActor(), winner.actor());
    EXPECT_EQ(own->cashedOwnerID, winner.client.nickname());
}

TEST_F(StreamTakeover, ARequestThatFindsTheNpcHandedOnFollowsItWithItsAsker) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    ASSERT_TRUE(own);
    // The second player's hate reaches this game after it handed the NPC to the first.
    second->client.SendToOwner(own->objectId(), Name(StreamCall::AddHate),
                               Json::array({"ch-p2", 7}));
    // No frame runs during this sleep, so the request arrives but is not applied before the grant
    // below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    own->GrantTakeover(first->actor(), "ch-p1");
    ASSERT_TRUE(Pump([&] { return !first->Calls(StreamCall::AddHate).empty(); }));
    const RoomNotification passed = first->Calls(StreamCall::AddHate)[0];
    // The room names this game as the sender of the passed message, so the real asker has to
    // travel inside the data. If the second player were actor 3, it would read {"asker": 3,
    // "args": ["ch-p2", 7]}.
    EXPECT_EQ(passed.sender, us().room()->you);
    EXPECT_EQ(passed.data, Json::parse("{\"asker\": " + std::to_string(second->actor()) +
                                       ", \"args\": [\"ch-p2\", 7]}"));
    EXPECT_TRUE(AppliedOf(StreamCall::AddHate).empty()) << "not applied by a former owner";

    // And the other way: this game the new owner, the request passed on by the previous one.
    StreamComponent* handed = PeerStream(*first, kNpcStreamTemplate);
    ASSERT_TRUE(handed);
    // This grant makes the first player the previous owner, which is what lets its wrapped request
    // be accepted below.
    first->client.GrantObject(handed->objectId(), us().room()->you);
    ASSERT_TRUE(Pump([&] { return handed->IsMine(); }));
    const Json onward = Json::parse("{\"asker\": " + std::to_string(second->actor()) +
                                    ", \"args\": [\"ch-p2\", 9]}");
    first->client.SendToOwner(handed->objectId(), Name(StreamCall::AddHate), onward);
    // The wrapper is opened before the receiver sees the call: it gets the inner arguments, with
    // the asker as sender in place of the player who passed it on.
    ASSERT_TRUE(Pump([&] { return !AppliedOf(StreamCall::AddHate).empty(); }));
    const auto applied = AppliedOf(StreamCall::AddHate)[0];
    EXPECT_EQ(applied.sender.actor, second->actor()) << "the asker is the one it carries";
    EXPECT_EQ(applied.sender.nickname, "ch-p2");
    EXPECT_EQ(applied.args, "s=[ch-p2] i=[9]");
    // The same from a player that never owned it is dropped.
    const int dropped = streams().drops().dropped();
    // The asker named here is the sender itself, yet the message is still dropped: what counts is
    // that the sender once owned the instance.
    second->client.SendToOwner(handed->objectId(), Name(StreamCall::AddHate), onward);
    ASSERT_TRUE(Pump([&] { return streams().drops().dropped() > dropped; }));
    // Still the one from before, so the dropped message was not applied as well.
    EXPECT_EQ(AppliedOf(StreamCall::AddHate).size(), 1u);
}

TEST_F(StreamTakeover, AskingForAnNpcAStreamNoLongerOwnsIsDropped) {
    StreamComponent* own = OwnStream(kNpcStreamTemplate);
    ASSERT_TRUE(own);
    // These two calls are questions to the owner. Unlike AddHate above, they are not passed on to
    // the new owner when they arrive late.
    for (StreamCall call : {StreamCall::CanBeUsedFromOther, StreamCall::GetDefence})
        second->client.SendToOwner(own->objectId(), Name(call), Json::array());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Both requests have arrived by now but no frame has read them, so they meet a stream that is
    // no longer ours.
    own->GrantTakeover(first->actor(), "ch-p1");
    // Nothing is expected to happen, so there is no condition to wait for; the time allows for a
    // message to be passed on and heard.
    Settle(std::chrono::milliseconds(400));
    EXPECT_TRUE(receiver.applied.empty());
    // The first player is the new owner, so a request wrongly passed on would turn up in its
    // record.
    EXPECT_TRUE(first->Calls(StreamCall::CanBeUsedFromOther).empty());
    EXPECT_TRUE(first->Calls(StreamCall::GetDefence).empty());
}

}  // namespace
}  // namespace tharnvale::testing
