// The owner's state crosses the room as one record of 11 floats at the stream rate, and a
// replica reads it whole, or keeps what it had when a record does not read.

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace tharnvale::testing {
namespace {

class StreamRecords : public StreamRoomTest {
protected:
    void SetUp() override {
        StreamRoomTest::SetUp();
        peer = &AddPeer("ch-p1");
        Meet();
    }
    // Frames whose time is the real time that passed, as a windowed run has them.
    void RunRealTime(std::chrono::milliseconds length) {
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        const auto until = last + length;
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            const auto now = Clock::now();
            Step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    }
    Peer* peer = nullptr;
};

TEST_F(StreamRecords, AReplicaReadsTheOwnersRecordWholeAndNothingBeforeIt) {
    StreamComponent* replica = PeerStream(*peer, kAvatarStreamTemplate);
    ASSERT_TRUE(replica);
    const engine::Vector3 p0 = replica->streamedPosition();
    const engine::Quaternion q0 = replica->streamedRotation();
    EXPECT_EQ(p0.x, 0);
    EXPECT_EQ(p0.y, -999);
    EXPECT_EQ(p0.z, 0);
    EXPECT_EQ(q0.x, 0);
    EXPECT_EQ(q0.y, 0);
    EXPECT_EQ(q0.z, 0);
    EXPECT_EQ(q0.w, 0);
    EXPECT_EQ(replica->streamedAxes().x, 0);
    EXPECT_EQ(replica->streamedAxes().y, 0);
    EXPECT_EQ(replica->streamedColliderHeight().x, 0);
    EXPECT_EQ(replica->streamedColliderHeight().y, 0);

    const Json good = Json::parse("[1.5, 2, -3, 0, 0.6, 0, 0.8, 1, -0.25, 0.9, 1.8]");
    peer->client.SendStream({{replica->objectId(), good}});
    ASSERT_TRUE(Pump([&] { return replica->streamedPosition().x == 1.5f; }));
    auto expectGood = [&](const char* when) {
        EXPECT_EQ(replica->streamedPosition().y, 2) << when;
        EXPECT_EQ(replica->streamedPosition().z, -3) << when;
        EXPECT_EQ(replica->streamedRotation().y, 0.6f) << when;
        EXPECT_EQ(replica->streamedRotation().w, 0.8f) << when;
        EXPECT_EQ(replica->streamedAxes().x, 1) << when;
        EXPECT_EQ(replica->streamedAxes().y, -0.25f) << when;
        EXPECT_EQ(replica->streamedColliderHeight().x, 0.9f) << when;
        EXPECT_EQ(replica->streamedColliderHeight().y, 1.8f) << when;
    };
    expectGood("after the record");

    const char* bad[] = {
        "[9, 2, -3, 0, 0.6, 0, 0.8, 1, -0.25, 0.9]",           // ten floats
        "[9, 2, -3, 0, 0.6, 0, 0.8, 1, -0.25, 0.9, 1.8, 0]",   // twelve
        "[9, 2, -3, 0, 0.6, 0, 0.8, 2, -0.25, 0.9, 1.8]",      // an axis beyond 1
        "[9, \"2\", -3, 0, 0.6, 0, 0.8, 1, -0.25, 0.9, 1.8]",  // text
        "[9, 2, -3, 0, 0.6, 0, 0.8, 1, -0.25, 0.9, 1e39]",     // beyond a float
    };
    for (const char* record : bad) {
        const int dropped = streams().drops().dropped();
        // A record waits for the room's next tick: one at a time.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        peer->client.SendStream({{replica->objectId(), Json::parse(record)}});
        EXPECT_TRUE(Pump([&] { return streams().drops().dropped() > dropped; })) << record;
        EXPECT_EQ(replica->streamedPosition().x, 1.5f) << record;
        expectGood(record);
    }
}

TEST_F(StreamRecords, TheOwnerSendsItsValuesAtTheStreamRate) {
    StreamComponent* own = OwnStream(kAvatarStreamTemplate);
    ASSERT_TRUE(own);
    own->SetTransformValues({4, 5, 6}, {0, 0.6f, 0, 0.8f});
    own->SetAnimatorAxis(0.5f, -1);
    own->SetColliderHeight({0.9f, 1.8f});
    ASSERT_TRUE(Pump([&] { return peer->Records(own->objectId()) > 0; }));
    const RoomNotification* last = peer->Last(RoomNotice::StreamRecord);
    ASSERT_TRUE(last);
    const std::vector<float> expected = {4, 5, 6, 0, 0.6f, 0, 0.8f, 0.5f, -1, 0.9f, 1.8f};
    EXPECT_EQ(last->data.get<std::vector<float>>(), expected);

    struct Rate {
        float perSecond;
        std::size_t least, most;
    };
    for (const Rate rate : {Rate{kDefaultStreamRecordsPerSecond, 15, 25}, Rate{5, 7, 13}}) {
        streams().SetRecordsPerSecond(rate.perSecond);
        Settle(std::chrono::milliseconds(200));
        const std::size_t before = peer->Records(own->objectId());
        RunRealTime(std::chrono::milliseconds(2000));
        const std::size_t sent = peer->Records(own->objectId()) - before;
        EXPECT_GE(sent, rate.least) << rate.perSecond << " a second";
        EXPECT_LE(sent, rate.most) << rate.perSecond << " a second";
    }
}

}  // namespace
}  // namespace tharnvale::testing
