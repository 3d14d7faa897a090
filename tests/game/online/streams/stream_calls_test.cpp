// Every call of the table crosses a real room from a peer to this game's receiver with its
// arguments whole, and what a peer may not send, or cannot have sent, never reaches it.

#include <gtest/gtest.h>

#include "game/online/room_service_manager.h"
#include "stream_fixture.h"

namespace tharnvale::testing {
namespace {

// Two scripted peers join a real room with this game, and raw calls sent by them are compared with
// what the game's receiver records or its drop log counts. The fixture meets the peers, looks up
// one stream for each kind of ownership and clears the receiver, so a test starts from an empty
// record. One test checks that valid calls arrive in order with arguments and sender intact, and
// another that malformed, out-of-range or wrongly sent ones are dropped. The last two check that
// repeated drops are all counted but warned of sparingly, the final one on a bare log with no
// room.
class StreamCalls : public StreamRoomTest {
protected:
    void SetUp() override {
        StreamRoomTest::SetUp();
        // The tests count on ch-p1 being the room's master and ch-p2 not: the sender's isMaster
        // flag and the master-only rows below depend on it.
        master = &AddPeer("ch-p1");
        other = &AddPeer("ch-p2");
        Meet();
        // A fatal assertion inside a helper returns only from that helper, so setup has to look
        // for the failure itself before it goes on to use the room.
        ASSERT_FALSE(HasFatalFailure());
        masterAvatar = PeerStream(*master, kAvatarStreamTemplate);
        otherAvatar = PeerStream(*other, kAvatarStreamTemplate);
        masterNpc = PeerStream(*master, kNpcStreamTemplate);
        ourNpc = OwnStream(kNpcStreamTemplate);
        ourAvatar = OwnStream(kAvatarStreamTemplate);
        // The tests dereference these pointers without looking again, so a missing stream has to
        // stop the test here.
        ASSERT_TRUE(masterAvatar && otherAvatar && masterNpc && ourNpc && ourAvatar);
        // Anything applied while the streams were being set up would shift the records, which the
        // first test matches to its rows by index.
        receiver.applied.clear();
    }

    Peer* master = nullptr;
    Peer* other = nullptr;
    StreamComponent* masterAvatar = nullptr;
    StreamComponent* otherAvatar = nullptr;
    StreamComponent* masterNpc = nullptr;
    StreamComponent* ourNpc = nullptr;
    StreamComponent* ourAvatar = nullptr;
};

// The route a raw call takes: to everyone else in the room, to the owner of the addressed stream,
// or to this game's actor alone.
enum class Via { Others, Owner, ToUs };

// Sends through the peer's room client and not through its stream component, so a test can put any
// name and any arguments on the wire, including a stream the peer doesn't own. The actor number is
// used only for ToUs; the other routes are resolved from the stream's object id or the room.
void Send(Peer& peer, StreamComponent& stream, Via via, const std::string& name, const Json& args,
          engine::rooms::ActorNumber us) {
    switch (via) {
        case Via::Others:
            return peer.client.SendToOthers(stream.objectId(), name, args);
        case Via::Owner:
            return peer.client.SendToOwner(stream.objectId(), name, args);
        case Via::ToUs:
            return peer.client.SendToActor(stream.objectId(), us, name, args);
    }
}

TEST_F(StreamCalls, EveryCallReachesTheReceiverWithItsArgumentsAndTheRoomsStamp) {
    // The values index streamOf below, so both must keep the same order.
    enum Where { MasterAvatar, MasterNpc, OurNpc };
    struct Row {
        StreamCall call;
        Where where;
        const char* args;
        const char* applied;
    };
    // Broadcasts from the owner of a peer's stream, answers from it to this game alone, and
    // requests from a peer to the owner of this game's stream.
    const Row rows[] = {
        {StreamCall::RotateWhenMoving, MasterAvatar, "[0.5]", "f=[0.5]"},
        {StreamCall::SendBlock, MasterAvatar, "[true]", "b=1"},
        {StreamCall::WallBreak, MasterAvatar, "[]", ""},
        {StreamCall::ExecuteRoll, MasterAvatar, "[1, -0.5]", "f=[1,-0.5]"},
        {StreamCall::ExecuteAttack, MasterAvatar, "[2]", "i=[2]"},
        {StreamCall::ExecuteSealedSpell, MasterNpc, "[1]", "i=[1]"},
        {StreamCall::ExecuteSprintAttack, MasterAvatar, "[]", ""},
        {StreamCall::ExecuteDodgeAttack, MasterAvatar, "[]", ""},
        {StreamCall::UnEquipWeapon, MasterAvatar, "[]", ""},
        {StreamCall::ExecuteParry, MasterAvatar, "[]", ""},
        {StreamCall::UnEquipWear, MasterAvatar, "[5]", "i=[5]"},
        {StreamCall::SetWear, MasterAvatar, "[12, 1]", "i=[12,1]"},
        {StreamCall::SetWeapon, MasterAvatar, "[3, 0]", "i=[3,0]"},
        {StreamCall::PrepareNuke, MasterAvatar, "[]", ""},
        {StreamCall::ShotNuke, MasterAvatar, "[[1, 2, 3], [0, 0, 1]]", "v=[(1,2,3),(0,0,1)]"},
        {StreamCall::SetCollisionEffect, MasterAvatar, "[\"npc_1\", 4]", "s=[npc_1] i=[4]"},
        {StreamCall::CastSpell, MasterAvatar, "[7]", "i=[7]"},
        {StreamCall::RealiseSpell, MasterAvatar, "[7, [0, 1, 0], [0, 0.6, 0, 0.8]]",
         "i=[7] v=[(0,1,0)] q=(0,0.6,0,0.8)"},
        {StreamCall::ArmRealiseSpell, MasterAvatar, "[7]", "i=[7]"},
        {StreamCall::SimpleDamage, MasterNpc, "[\"ch-us\", 30, 10, [1, 0, 2]]",
         "s=[ch-us] i=[30,10] v=[(1,0,2)]"},
        {StreamCall::Damage, MasterAvatar, "[\"ch-us\", 30, 10, 2, [1, 0, 2]]",
         "s=[ch-us] i=[30,10,2] v=[(1,0,2)]"},
        {StreamCall::DisBalanced, MasterAvatar, "[2.5, false]", "f=[2.5] b=0"},
        {StreamCall::ChangedCurrentPercentHp, MasterAvatar, "[0.25]", "f=[0.25]"},
        {StreamCall::Ressurection, MasterAvatar, "[]", ""},
        {StreamCall::Resed, MasterAvatar, "[]", ""},
        {StreamCall::Death, MasterAvatar, "[]", ""},
        {StreamCall::SendLockTarget, MasterAvatar, "[\"noTm\"]", "s=[noTm]"},
        {StreamCall::SendFalling, MasterAvatar, "[]", ""},
        {StreamCall::HardLanding, MasterAvatar, "[]", ""},
        {StreamCall::SendLanding, MasterAvatar, "[]", ""},
        {StreamCall::ExecuteHealing, MasterAvatar, "[]", ""},
        {StreamCall::WillBeDestroyed, MasterNpc, "[]", ""},
        {StreamCall::SetDefence, MasterAvatar, "[[10, 20]]", "I=[10,20]"},
        {StreamCall::Restore, MasterAvatar, "[\"ch-us\", [5, 0, 0], 3]",
         "s=[ch-us] i=[3] I=[5,0,0]"},
        {StreamCall::SyncEvent, MasterAvatar, "[4, \"fog\"]", "s=[fog] i=[4]"},
        {StreamCall::SendReadyBF, MasterNpc, "[2]", "i=[2]"},
        {StreamCall::AddStackStatus, OurNpc, "[9, 1]", "i=[9,1]"},
        {StreamCall::DropTarget, OurNpc, "[]", ""},
        {StreamCall::ManaBurn, OurNpc, "[15]", "i=[15]"},
        {StreamCall::SimpleDamageAsOther, OurNpc, "[\"ch-p1\", 12, 3, [0, 1, 0]]",
         "s=[ch-p1] i=[12,3] v=[(0,1,0)]"},
        {StreamCall::AddHate, OurNpc, "[\"ch-p1\", 40]", "s=[ch-p1] i=[40]"},
        {StreamCall::SendRestore, OurNpc, "[[5, 5, 0]]", "I=[5,5,0]"},
        {StreamCall::SetSideAsk, OurNpc, "[]", ""},
        {StreamCall::SetSide, MasterAvatar, "[true]", "b=1"},
        {StreamCall::GetDefence, OurNpc, "[]", ""},
        {StreamCall::GetStatsAI, OurNpc, "[]", ""},
        {StreamCall::SetState, MasterNpc, "[100, 12.5, [\"ch-us\", \"ch-p2\"], [40, 3]]",
         "i=[100] f=[12.5] I=[40,3] S=[ch-us,ch-p2]"},
        {StreamCall::CanBeUsedFromOther, OurNpc, "[]", ""},
        {StreamCall::AnswerTransfer, MasterNpc, "[false]", "b=0"},
    };
    StreamComponent* streamOf[] = {masterAvatar, masterNpc, ourNpc};
    for (const Row& row : rows) {
        // The route comes from the call's declared direction, not from the row, so a row that
        // names a stream of the wrong owner would fail. The name on the wire is the call's number
        // in decimal text.
        const StreamDirection direction = StreamCallDirection(row.call);
        const Via via = direction == StreamDirection::ToOwner      ? Via::Owner
                        : direction == StreamDirection::OwnerToOne ? Via::ToUs
                                                                   : Via::Others;
        Send(*master, *streamOf[row.where], via, std::to_string(int(row.call)),
             Json::parse(row.args), us().room()->you);
    }
    // Pumping stops as soon as enough calls have arrived, so it can't show a surplus. The short
    // settling time after it lets a duplicate come in, and the exact size check then catches it.
    ASSERT_TRUE(Pump([&] { return receiver.applied.size() >= std::size(rows); }))
        << receiver.applied.size() << " of " << std::size(rows) << " arrived";
    Settle(std::chrono::milliseconds(100));
    ASSERT_EQ(receiver.applied.size(), std::size(rows));
    // Records are matched to rows by position, which holds because one peer sends them all in
    // sequence and the receiver must apply them in that order.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& got = receiver.applied[i];
        const std::string name(StreamCallName(rows[i].call));
        EXPECT_EQ(got.call, rows[i].call) << i << " " << name;
        EXPECT_EQ(got.args, rows[i].applied) << name;
        EXPECT_EQ(got.stream, streamOf[rows[i].where]) << name;
        EXPECT_EQ(got.sender.actor, master->actor()) << name;
        EXPECT_EQ(got.sender.nickname, "ch-p1") << name;
        EXPECT_TRUE(got.sender.isMaster) << name;
        // The master owns its avatar and its NPC but not this game's NPC, so the flag must be
        // false exactly for the requests sent to ourNpc.
        EXPECT_EQ(got.sender.ownsStream, rows[i].where != OurNpc) << name;
    }
    EXPECT_EQ(streams().drops().dropped(), 0);
}

// Rows are sent one at a time, and each must end as either applied or dropped before the next goes
// out. Accepted rows sit beside refused ones to pin a limit from both sides and to show that the
// call itself is otherwise valid.
TEST_F(StreamCalls, WhatDoesNotDecodeOrComesFromTheWrongSenderIsDroppedWhole) {
    // As in the test above, the order must match streamOf.
    enum Where { MasterAvatar, OtherAvatar, MasterNpc, OurNpc, OurAvatar };
    // Here name is raw wire text, so it can hold a number with no call behind it or a word in
    // place of a number. When applied is false the row expects a counted drop, not mere silence.
    struct Row {
        const char* what;
        bool fromMaster;  // else from the other peer
        Where where;
        Via via;
        const char* name;
        const char* args;
        bool applied;
    };
    // One character over the text limit. The string built from it has to outlive rows, which keeps
    // only a pointer into it.
    const std::string longId(kMaxStreamText + 1, 'x');
    const std::string longIdArgs = "[\"" + longId + "\", 1]";
    // Several rows sit right at an edge. Damage of 1000000 passes and 1000001 doesn't; axes of -1
    // and 1 pass and 1.5 doesn't; a hate value of -1 passes inside a state, while -33 there and
    // -40 in a hate request don't. 4294967296 is 2^32, too large for a 32-bit int, and 1e39 is
    // above the largest float, about 3.4e38, though both are valid JSON numbers. The last row is a
    // plain request from the non-master peer, which must still get through after its earlier
    // refusals.
    const Row rows[] = {
        {"a broadcast from the owner", true, MasterAvatar, Via::Others, "26", "[]", true},
        {"a broadcast sent to the owner by another", false, OurNpc, Via::Owner, "26", "[]", false},
        {"an answer from one that does not own the stream", false, OurNpc, Via::Owner, "47",
         "[true]", false},
        {"a takeover answer from one that does not own it", false, OurNpc, Via::Owner, "52",
         "[true]", false},
        {"SyncEvent from the master's stream", true, MasterAvatar, Via::Others, "35",
         "[1, \"fog\"]", true},
        {"SyncEvent from an owner that is not the master", false, OtherAvatar, Via::Others, "35",
         "[1, \"fog\"]", false},
        {"SetGlobalProgress from the master", true, OurAvatar, Via::Owner, "43", "[5]", true},
        {"SetGlobalProgress from another", false, OurAvatar, Via::Owner, "43", "[6]", false},
        {"an unknown number", true, OurNpc, Via::Owner, "99", "[]", false},
        {"number 0", true, OurNpc, Via::Owner, "0", "[]", false},
        {"a name, not a number", true, OurNpc, Via::Owner, "ManaBurn", "[15]", false},
        {"too few arguments", true, OurNpc, Via::Owner, "39", "[]", false},
        {"too many arguments", true, OurNpc, Via::Owner, "39", "[1, 2]", false},
        {"arguments that are no list", true, OurNpc, Via::Owner, "39", "{\"x\": 1}", false},
        {"text for an int", true, OurNpc, Via::Owner, "39", "[\"15\"]", false},
        {"a float for an int", true, OurNpc, Via::Owner, "39", "[1.5]", false},
        {"an int beyond an int", true, OurNpc, Via::Owner, "39", "[4294967296]", false},
        {"an int for a bool", true, MasterAvatar, Via::Others, "2", "[1]", false},
        {"axes beyond -1..1", true, MasterAvatar, Via::Others, "4", "[1.5, 0]", false},
        {"axes at -1 and 1", true, MasterAvatar, Via::Others, "4", "[-1, 1]", true},
        {"a float beyond a float", true, MasterAvatar, Via::Others, "1", "[1e39]", false},
        {"a vector of two", true, MasterAvatar, Via::Others, "15", "[[1, 2], [0, 0, 1]]", false},
        {"a rotation of three", true, MasterAvatar, Via::Others, "18", "[7, [0, 1, 0], [0, 0, 1]]",
         false},
        {"an id too long", true, OurNpc, Via::Owner, "41", longIdArgs.c_str(), false},
        {"an empty id", true, OurNpc, Via::Owner, "41", "[\"\", 1]", false},
        {"a stat array too long", true, OurNpc, Via::Owner, "42", "[[1, 2, 3, 4, 5]]", false},
        {"an empty stat array", true, OurNpc, Via::Owner, "42", "[[]]", false},
        {"hate ids and values of different lengths", true, MasterNpc, Via::ToUs, "50",
         "[100, 1.0, [\"a\", \"b\"], [1]]", false},
        {"a request passed on by one that never owned the stream", false, OurNpc, Via::Owner, "41",
         "{\"asker\": 1, \"args\": [\"ch-p1\", 1]}", false},
        {"a broadcast dressed as a passed-on request", true, OurNpc, Via::Owner, "26",
         "{\"asker\": 2, \"args\": []}", false},
        {"negative damage from another", true, OurNpc, Via::Owner, "40",
         "[\"ch-p1\", -30, 0, [0, 0, 0]]", false},
        {"negative stagger in a hit", true, MasterAvatar, Via::Others, "20",
         "[\"ch-us\", 30, -5, [0, 0, 0]]", false},
        {"damage beyond the cap", true, MasterAvatar, Via::Others, "21",
         "[\"ch-us\", 1000001, 0, 2, [0, 0, 0]]", false},
        {"damage at the cap", true, MasterAvatar, Via::Others, "21",
         "[\"ch-us\", 1000000, 0, 2, [0, 0, 0]]", true},
        {"a negative mana burn", true, OurNpc, Via::Owner, "39", "[-15]", false},
        {"negative hate", true, OurNpc, Via::Owner, "41", "[\"ch-p1\", -40]", false},
        {"a negative restore", true, OurNpc, Via::Owner, "42", "[[5, -5, 0]]", false},
        {"a state ranking an arrival below the first", true, MasterNpc, Via::ToUs, "50",
         "[100, 1.0, [\"a\", \"b\"], [0, -1]]", true},
        {"a hate value below any arrival's rank in a state", true, MasterNpc, Via::ToUs, "50",
         "[100, 1.0, [\"a\"], [-33]]", false},
        {"negative health in a state", true, MasterNpc, Via::ToUs, "50", "[-100, 1.0, [], []]",
         false},
        {"a request from a peer", false, OurNpc, Via::Owner, "41", "[\"ch-p2\", 1]", true},
    };
    StreamComponent* streamOf[] = {masterAvatar, otherAvatar, masterNpc, ourNpc, ourAvatar};
    // HostProgress is static and outlives a test. It starts from the unknown value so that the
    // accepted row's 5 shows up as a change.
    RoomServiceManager::HostProgress = RoomServiceManager::kUnknownProgress;
    for (const Row& row : rows) {
        // Counts are taken before sending, so the outcome is judged by what this row alone changed
        // and not by totals from earlier rows.
        const std::size_t applied = receiver.applied.size();
        const int progress = RoomServiceManager::HostProgress;
        const int dropped = streams().drops().dropped();
        Send(row.fromMaster ? *master : *other, *streamOf[row.where], row.via, row.name,
             Json::parse(row.args), us().room()->you);
        // Waits for whichever sign comes first: a new record, a changed progress or a new drop. A
        // refused row therefore ends as quickly as an accepted one, and the two seconds are used
        // up only when a call vanishes without trace.
        const bool heard = Pump(
            [&] {
                return receiver.applied.size() != applied ||
                       RoomServiceManager::HostProgress != progress ||
                       streams().drops().dropped() != dropped;
            },
            std::chrono::milliseconds(2000));
        ASSERT_TRUE(heard) << row.what << ": neither applied nor dropped";
        // Progress counts as a sign of its own, so a call that changes HostProgress is seen as
        // applied even if the receiver has no record of it.
        const bool wasApplied =
            receiver.applied.size() != applied || RoomServiceManager::HostProgress != progress;
        EXPECT_EQ(wasApplied, row.applied) << row.what;
        // Checked apart from the line above, so a call that was both applied and counted as
        // dropped fails as well.
        EXPECT_EQ(streams().drops().dropped() != dropped, !row.applied) << row.what;
    }
    // The master's 5 must stand: the other peer's later 6 was refused. The value is then put back
    // so that no later test in the process inherits it.
    EXPECT_EQ(RoomServiceManager::HostProgress, 5);
    RoomServiceManager::HostProgress = RoomServiceManager::kUnknownProgress;
}

TEST_F(StreamCalls, APeerRepeatingARefusedCallIsWarnedOfOnceAndEveryDropCounted) {
    // Warnings are compared with this starting count, so one given during setup wouldn't disturb
    // the result.
    const int warned = streams().drops().warned();
    // The same sender repeats the same unknown number in a quick burst, so the five drops share
    // one warning.
    for (int i = 0; i < 5; ++i) other->client.SendToOwner(ourNpc->objectId(), "99", Json::array());
    ASSERT_TRUE(Pump([&] { return streams().drops().dropped() >= 5; }));
    EXPECT_EQ(streams().drops().warned(), warned + 1);
    EXPECT_TRUE(receiver.applied.empty());
}

// The caller passes the time of each drop to the log, so the window can be crossed by adding to
// t0, without sleeping.
TEST(StreamDropLog, OneWarningPerSenderAndCallInAWindow) {
    using Clock = StreamDropLog::Clock;
    const Clock::time_point t0 = Clock::now();
    struct Row {
        std::uint64_t sender;
        const char* call;
        std::chrono::milliseconds at;
        int warnedAfter;
    };
    // Sender 1's second ManaBurn at 100 ms is silent, while another sender at 200 ms and another
    // call at 300 ms each get a warning of their own, making 3. The last row comes 1 ms past the
    // window counted from the first drop but still within it counted from the silent one, so its
    // warning shows that silent drops don't extend the window.
    const Row rows[] = {
        {1, "ManaBurn", std::chrono::milliseconds(0), 1},
        {1, "ManaBurn", std::chrono::milliseconds(100), 1},
        {2, "ManaBurn", std::chrono::milliseconds(200), 2},
        {1, "AddHate", std::chrono::milliseconds(300), 3},
        {1, "ManaBurn", StreamDropLog::kWindow + std::chrono::milliseconds(1), 4},
    };
    StreamDropLog log;
    int n = 0;
    for (const Row& row : rows) {
        log.Drop(row.sender, "peer", row.call, "why", t0 + row.at);
        ++n;
        EXPECT_EQ(log.warned(), row.warnedAfter) << n;
        // The dropped total grows with every row, whether or not that row gave a warning.
        EXPECT_EQ(log.dropped(), n);
    }
}

}  // namespace
}  // namespace tharnvale::testing
