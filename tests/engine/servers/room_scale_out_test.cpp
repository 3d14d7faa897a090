// Room server processes sharing one PostgreSQL: a room made on one is found and joined
// through another (the client is sent on and follows), a name is one room across them, a
// create goes to the least-loaded process, and a killed process's rooms leave the list once
// its heartbeat lapses.

#include <gtest/gtest.h>

#include "engine/net/room_ticket.h"
#include "postgres_cluster.h"
#include "server_process.h"
#include "tests/engine/db/db_fixture.h"
#include "tests/engine/rooms/room_players.h"

namespace engine::rooms {
namespace {

using namespace std::chrono_literals;
using engine::testing::PostgresCluster;
using engine::testing::ServerProcess;
using engine::testing::Services;
using testing::Player;
using testing::Until;

class RoomScaleOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresCluster* cluster = nullptr;
        THARNVALE_NEED_POSTGRES(cluster);
        conninfo_ = cluster->FreshDatabase();
        a_ = Start();
        b_ = Start();
        ASSERT_TRUE(a_->started() && b_->started());
        std::string error;
        signer_ = net::TicketSigner::LoadOrCreate(keys(), &error);
        ASSERT_TRUE(signer_) << error;
        key_ = *net::ReadPublicKeyFile(keys() / "server.pub", &error);
    }
    std::filesystem::path keys() const { return dir_.path() / "keys"; }
    std::unique_ptr<ServerProcess> Start() {
        return std::make_unique<ServerProcess>(
            std::vector<std::string>{"--keys", keys().string(), "--postgres", conninfo_},
            Services::Rooms);
    }
    // A signed-in player of its own character on `server`.
    std::unique_ptr<Player> On(ServerProcess& server) {
        RoomClient::Settings s;
        s.server = server.roomEndpoint();
        s.serverKey = key_;
        const std::string n = std::to_string(++players_);
        s.ticket = signer_->Sign({"acc" + n, "ch" + n, net::UnixNow() + 600});
        auto p = std::make_unique<Player>(s);
        EXPECT_TRUE(Until({p.get()}, [&] { return p->Find(RoomNotice::Connected); }));
        return p;
    }
    // Heartbeats are a second apart and lapse after three.
    static bool Soon(std::vector<Player*> players, const std::function<bool()>& done) {
        return Until(std::move(players), done, 10s);
    }

    db::testing::TempDir dir_;
    std::string conninfo_;
    std::unique_ptr<ServerProcess> a_, b_;
    std::optional<net::TicketSigner> signer_;
    net::PublicKey key_{};
    int players_ = 0;
};

TEST_F(RoomScaleOutTest, ARoomMadeOnOneIsJoinedThroughTheOtherAndItsNameIsItsAlone) {
    auto host = On(*a_);
    auto guest = On(*b_);
    auto late = On(*b_);
    host->client.CreateRoom("r");
    ASSERT_TRUE(Until({host.get()}, [&] { return host->Find(RoomNotice::JoinedRoom); }));
    ASSERT_TRUE(Soon({guest.get()}, [&] { return guest->client.lobby().count("r") > 0; }))
        << "the other process never listed the room";

    const std::uint64_t taken = guest->client.CreateRoom("r");
    guest->client.JoinRoom("r");
    ASSERT_TRUE(Until({host.get(), guest.get()}, [&] {
        return guest->Find(RoomNotice::JoinedRoom) && host->Find(RoomNotice::PlayerEntered);
    })) << "the join was not sent on to the room's own process";
    EXPECT_EQ(guest->client.server().port, a_->roomEndpoint().port);
    const RoomNotification* refused = guest->Find(RoomNotice::RequestFailed);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->request, taken);
    EXPECT_EQ(refused->error, RoomError::NameTaken);
    EXPECT_EQ(guest->client.room()->actors.size(), 2u);

    late->client.JoinRandomRoom();
    ASSERT_TRUE(Until({host.get(), guest.get(), late.get()},
                      [&] { return late->Find(RoomNotice::JoinedRoom); }));
    EXPECT_EQ(late->client.room()->name, "r");
    late->client.RaiseEvent(5, "hello", net::EventTarget::Others);
    auto heard = [](const Player& p) {
        return p.Find(RoomNotice::Event, 0, [](const RoomNotification& n) { return n.code == 5; });
    };
    ASSERT_TRUE(Until({host.get(), guest.get(), late.get()}, [&] {
        return heard(*host) && heard(*guest);
    })) << "the followers are not in one room";
}

TEST_F(RoomScaleOutTest, ACreateGoesToTheLeastLoadedAndAKilledProcesssRoomsLeaveTheList) {
    auto first = On(*a_);
    first->client.CreateRoom("busy");
    ASSERT_TRUE(Until({first.get()}, [&] { return first->Find(RoomNotice::JoinedRoom); }));
    auto watcher = On(*b_);
    ASSERT_TRUE(Soon({watcher.get()}, [&] { return watcher->client.lobby().count("busy") > 0; }));
    // A has one player, B none: a create on A is made on B.
    auto second = On(*a_);
    ASSERT_TRUE(Soon({second.get()}, [&] { return second->client.lobby().count("busy") > 0; }));
    std::this_thread::sleep_for(1500ms);  // a beat of A since B's first, so A knows B's load
    second->client.CreateRoom("spare");
    ASSERT_TRUE(Until({second.get()}, [&] { return second->Find(RoomNotice::JoinedRoom); }));
    EXPECT_EQ(second->client.server().port, b_->roomEndpoint().port) << "made on the busier one";
    EXPECT_EQ(first->client.server().port, a_->roomEndpoint().port);
    auto onA = On(*a_);
    ASSERT_TRUE(Soon({onA.get(), second.get()}, [&] {
        return onA->client.lobby().count("spare") > 0;
    })) << "A does not list the room made elsewhere";

    b_->Kill();
    ASSERT_TRUE(Soon({first.get(), onA.get()}, [&] {
        return onA->client.lobby().count("spare") == 0;
    })) << "the killed process's room stayed listed";
    EXPECT_TRUE(first->client.connected());
    // Its name is free again, on the process that is left.
    auto third = On(*a_);
    third->client.CreateRoom("spare");
    ASSERT_TRUE(Until({third.get()}, [&] {
        return third->Find(RoomNotice::JoinedRoom) || third->Find(RoomNotice::RequestFailed);
    }));
    EXPECT_TRUE(third->Find(RoomNotice::JoinedRoom));
}

}  // namespace
}  // namespace engine::rooms
