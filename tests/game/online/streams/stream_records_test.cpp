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
    // Two seconds (or `frames`) of game time at 60 frames a second, no faster than real time (the
    // room keeps one record a client per tick of its own), then what is still on its way.
    void RunTwoSeconds(int frames = 120) {
        for (int frame = 0; frame < frames; ++frame) {
            Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) Step(0);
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
    // Records of the values before these may be on their way still: the values come whole.
    const std::vector<float> expected = {4, 5, 6, 0, 0.6f, 0, 0.8f, 0.5f, -1, 0.9f, 1.8f};
    const auto lastRecord = [&] {
        const RoomNotification* last = peer->Last(RoomNotice::StreamRecord);
        return last && last->data.is_array() ? last->data.get<std::vector<float>>()
                                             : std::vector<float>();
    };
    EXPECT_TRUE(Pump([&] { return lastRecord() == expected; }))
        << "the last record read " << Json(lastRecord()).dump();

    struct Rate {
        float perSecond;
        std::size_t least, most;
    };
    for (const Rate rate : {Rate{kDefaultStreamRecordsPerSecond, 19, 21}, Rate{5, 9, 11}}) {
        streams().SetRecordsPerSecond(rate.perSecond);
        RunTwoSeconds(15);  // the last record at the old rate is out
        const std::size_t before = peer->Records(own->objectId());
        RunTwoSeconds();
        const std::size_t sent = peer->Records(own->objectId()) - before;
        EXPECT_GE(sent, rate.least) << rate.perSecond << " a second";
        EXPECT_LE(sent, rate.most) << rate.perSecond << " a second";
    }
}

}  // namespace
}  // namespace tharnvale::testing
