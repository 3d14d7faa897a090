// Bytes a second that one avatar's stream sends one receiver in a fight: the records at the
// stream rate and a fight's calls (attacks, hits, health, blocks, rolls, lock-ons, a spell),
// counted as the receiver gets them from the room service, with each message's packet
// headers (sealing 24, ENet 12, UDP 8, IPv4 20 bytes). The aim: at most 2 KB/s at 10
// records a second.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/core/engine.h"
#include "engine/net/message.h"
#include "engine/net/net_server.h"
#include "engine/net/room_ticket.h"
#include "engine/rooms/room_client.h"
#include "engine/rooms/room_connection.h"
#include "engine/rooms/room_service.h"
#include "game/online/network_objects.h"
#include "game/online/stream_component.h"
#include "game/online/stream_room.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::net::Message;
using engine::net::MessageKind;
using engine::rooms::RoomNotice;

// Comes to 64 bytes, added to each counted message as though it had a packet to itself: a message
// that encodes to 100 bytes counts as 164.
constexpr std::size_t kPacketHeaders = 24 + 12 + 8 + 20;

// A room service on the loopback address, run by a thread of its own so that both clients can be
// driven from the benchmark's thread.
class StreamServer {
public:
    // Port 0 leaves the choice of a free port to the system; Settings() reads the chosen one back
    // from the server. The service gets the public half of the key that signs the tickets.
    StreamServer()
        : keys_(engine::net::KeyPair::Generate()), signer_(engine::net::TicketSigner::Generate()) {
        std::string error;
        server_ = engine::net::NetServer::Start("127.0.0.1", 0, keys_, {}, &error);
        peers_ = std::make_unique<engine::rooms::NetServerPeers>(*server_);
        service_ = std::make_unique<engine::rooms::RoomService>(*peers_, signer_.publicKey());
        // Started last, because the loop uses the server, the service and the stop flag from its
        // first pass.
        thread_ = std::thread([this] {
            while (!stop_) {
                server_->Service(1ms, *service_);
                service_->Tick();
            }
        });
    }
    // The thread must have ended before any member goes, since it works on server_ and service_
    // until it sees the flag; destroying a thread that is still joinable would also end the
    // process.
    ~StreamServer() {
        stop_ = true;
        thread_.join();
    }
    // Signs a fresh ticket for each client, so every character gets its own account: "ch-owner"
    // belongs to "acc-ch-owner". The ticket's last value lies 600 past the current time, far
    // beyond one run.
    engine::rooms::RoomClient::Settings Settings(const std::string& character) const {
        engine::rooms::RoomClient::Settings s;
        s.server = {"127.0.0.1", server_->port()};
        s.serverKey = keys_.publicKey();
        s.ticket = signer_.Sign({"acc-" + character, character, engine::net::UnixNow() + 600});
        return s;
    }

private:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // service goes before the peers it was built on, and the peers before their server.
    engine::net::KeyPair keys_;
    engine::net::TicketSigner signer_;
    std::unique_ptr<engine::net::NetServer> server_;
    std::unique_ptr<engine::rooms::NetServerPeers> peers_;
    std::unique_ptr<engine::rooms::RoomService> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One second of an avatar's fight, by frame of 60: what its owner does in that frame.
void Fight(tharnvale::StreamComponent& s, int second, int frame) {
    const std::string target = "ch-foe";
    if (frame == 0) s.ExecuteAttack(second % 3);
    if (frame == 20) s.SimpleDamage(target, 31, 12, {1.25f, 1.1f, 0.5f});
    // Health depends on the second, which makes the value sent differ from one second to the next:
    // 0.8 in second 0, 0.79 in second 1.
    if (frame == 30) s.ChangedCurrentPercentHp(0.8f - 0.01f * static_cast<float>(second));
    if (frame == 40 && second % 3 == 0) s.SendBlock(second % 2 == 0);
    if (frame == 45 && second % 3 == 1) s.ExecuteRoll(0.7f, -0.7f);
    if (frame == 50 && second % 5 == 2) s.DisBalanced(1.5f, true);
    if (frame == 10 && second % 5 == 0) s.SendLockTarget(second % 10 == 0 ? target : "noTm");
    if (frame == 55 && second % 5 == 4) {
        s.CastSpell(3);
        s.RealiseSpell(3, {0, 1.5f, 0.5f}, {0, 0.38f, 0, 0.92f});
    }
}

// Works from the notification, not from captured packets: it builds the message again and encodes
// it to learn its length. Each record is wrapped as a batch of one, so two records count as two
// messages, with two sets of headers.
std::size_t BytesOf(const engine::rooms::RoomNotification& n) {
    if (n.kind == RoomNotice::StreamRecord)
        return engine::net::Encode(
                   Message{MessageKind::RoomStreamRecords,
                           0,
                           {{"sender", n.sender},
                            {"records",
                             nlohmann::json::array({nlohmann::json::array({n.object, n.data})})}}})
                   .size() +
               kPacketHeaders;
    // A call without arguments has no "args" key, so none is counted for it.
    nlohmann::json body = {{"sender", n.sender}, {"object", n.object}, {"name", n.name}};
    if (!n.data.is_null()) body["args"] = n.data;
    return engine::net::Encode(Message{MessageKind::RoomObjectMessage, 0, std::move(body)}).size() +
           kPacketHeaders;
}

// Owner and receiver are two clients in one process. The receiver opens the room, the owner joins
// and creates the avatar's stream, and counting starts only once the receiver's view of the room
// holds that object.
void BM_StreamBytesPerAvatar(benchmark::State& state) {
    StreamServer server;
    engine::Engine engine;
    tharnvale::NetworkObjects::Keep(engine);
    auto& rooms = engine.System<engine::rooms::RoomConnection>();
    rooms.Connect(server.Settings("ch-owner"));
    engine::rooms::RoomClient receiver(server.Settings("ch-receiver"));
    std::size_t bytes = 0, recordBytes = 0, records = 0, calls = 0;
    // 0 means that the avatar is not known yet; until it is set, pump() polls the receiver but
    // counts nothing.
    std::uint64_t avatar = 0;
    // One step of both clients: the owner's engine runs a frame, then the receiver's notices are
    // drained. Here bytes takes in records and calls, recordBytes the records alone.
    auto pump = [&](float dt) {
        engine.Frame(dt);
        for (const auto& n : receiver.Poll()) {
            if (n.object != avatar || avatar == 0) continue;
            if (n.kind == RoomNotice::StreamRecord) {
                ++records;
                recordBytes += BytesOf(n);
                bytes += BytesOf(n);
            } else if (n.kind == RoomNotice::ObjectMessage) {
                ++calls;
                bytes += BytesOf(n);
            }
        }
    };
    // Pumps while it waits, up to 5 s of wall time. The last call of done() decides the result, so
    // a condition met by the final pump still counts.
    auto until = [&](auto done) {
        const auto deadline = Clock::now() + 5s;
        while (!done() && Clock::now() < deadline) {
            pump(1.0f / 60);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    };
    if (!until(
            [&] { return receiver.connected() && rooms.client() && rooms.client()->connected(); }))
        return state.SkipWithError("no connection");
    receiver.CreateRoom("bench");
    until([&] { return receiver.room().has_value(); });
    rooms.client()->JoinRoom("bench");
    until([&] { return rooms.client()->room().has_value(); });
    tharnvale::StreamComponent* own =
        tharnvale::NetworkObjects::Instantiate(tharnvale::kAvatarStreamTemplate, {}, {});
    // The null test comes first because the lambda dereferences own.
    if (!own || !until([&] {
            return own->objectId() != 0 && receiver.room()->objects.count(own->objectId());
        }))
        return state.SkipWithError("no avatar stream");
    avatar = own->objectId();
    int second = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Cleared for each iteration, so the counts cover the same span as seconds.
        bytes = recordBytes = records = calls = 0;
        const auto start = Clock::now();
        auto last = start;
        // Wake-up times are reckoned from start, not from the previous frame, so one late frame
        // does not delay the rest: 60 x 16667 us is 1.00002 s.
        for (int frame = 0; frame < 60; ++frame) {
            const float t = static_cast<float>(second) + frame / 60.0f;
            own->SetTransformValues({10 + t, 0.02f * t, -4.5f + 0.5f * t},
                                    {0, std::sin(t) * 0.7f, 0, std::cos(t) * 0.7f});
            own->SetAnimatorAxis(std::sin(t), std::cos(t) * 0.5f);
            own->SetColliderHeight({0.9f, 1.8f});
            Fight(*own, second, frame);
            // Paced to real time: the frame's time is the time that passed.
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667 * (frame + 1)));
            const auto now = Clock::now();
            pump(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        // What is still on its way.
        const auto settle = Clock::now() + 30ms;
        while (Clock::now() < settle) pump(0);
        // The 30 ms of settling are part of the span, about 1.03 s in all, so 10 records read as
        // roughly 9.7 a second.
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ++second;
    }
    state.counters["bytes_per_s"] = static_cast<double>(bytes) / seconds;
    state.counters["record_bytes_per_s"] = static_cast<double>(recordBytes) / seconds;
    state.counters["records_per_s"] = static_cast<double>(records) / seconds;
    state.counters["calls_per_s"] = static_cast<double>(calls) / seconds;
    std::printf(
        "stream bytes a second per avatar to one receiver: %.0f (records %.0f, %.1f "
        "records/s, %.1f calls/s); aim at most 2048\n",
        static_cast<double>(bytes) / seconds, static_cast<double>(recordBytes) / seconds,
        static_cast<double>(records) / seconds, static_cast<double>(calls) / seconds);
}
// One iteration already lasts a paced second, so the count is fixed at 1 and the spread comes from
// five repetitions, each with a new server and new connections. Real time is used because the loop
// mostly sleeps.
BENCHMARK(BM_StreamBytesPerAvatar)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
