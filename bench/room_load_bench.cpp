// 100 players in 25 rooms of 4 at the game's rates for a bounded time, against a bare ENet
// echo of the same traffic in the same run. Each player streams its pose 20 times a second
// (unreliable, as the game's stream) and raises a reliable event to its room 10 times a
// second carrying the time it was sent; the delivery time of those events is measured at
// every receiver. Reported: the room server thread's CPU time as a share of the simulated
// time (aim: at most 0.1), and the events' p99 delivery time beside the echo's (aim: at most
// the echo's plus 1 ms). The server runs with the limits of a real one.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "enet_group_relay.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "engine/net/room_ticket.h"
#include "engine/rooms/room_service.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::net::Message;
using engine::net::MessageKind;
using tharnvale_bench::EnetGroupRelay;
using tharnvale_bench::ThreadCpuSeconds;

// Plays the same timed traffic through two servers in turn and turns each run into a Figures,
// which the benchmark at the end publishes as counters. In both runs one thread plays every
// client: it finishes the setup, switches on measuring, then loops over sending what each player's
// Schedule says is due, servicing all clients through a local pump, and sleeping briefly. Events
// carry the sender's NowNs() and the receiver subtracts it from its own, which works because both
// ends share one process and one clock. Server CPU time is read around that loop only, so neither
// setup nor the final drain counts towards it.
constexpr int kPlayersPerRoom = 4;
constexpr int kRooms = 25;
constexpr int kPlayers = kPlayersPerRoom * kRooms;
constexpr auto kStreamEvery = 50ms;
constexpr auto kEventEvery = 100ms;
constexpr auto kSimulated = 3s;

// The steady clock's epoch is arbitrary, so a value means something only as a difference from
// another taken on the same machine.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Takes a copy, so sorting leaves the caller's samples in order. With 9000 samples it picks index
// 8910 of the sorted list; with 100 or fewer it picks the largest. No samples gives -1, the same
// mark as an unset figure.
double P99Ms(std::vector<std::int64_t> ns) {
    if (ns.empty()) return -1;
    std::sort(ns.begin(), ns.end());
    return static_cast<double>(ns[std::min(ns.size() - 1, ns.size() * 99 / 100)]) * 1e-6;
}

// Each player's sends are spread over the period, as real players' are.
struct Schedule {
    Clock::time_point nextStream, nextEvent;
    static Schedule For(int n, Clock::time_point start) {
        // Whole-millisecond division, so neighbours share a slot: players 0 and 1 start at 0 ms, 2
        // and 3 at 1 ms, and player 99 at 49 ms. Doubling it for events spreads them over 0 to 98
        // ms, still inside their 100 ms period.
        const auto offset = kStreamEvery * n / kPlayers;
        return {start + offset, start + offset * 2};
    }
};

// The room server with a real one's limits, on a thread whose CPU time it measures.
class LoadedRoomServer {
public:
    LoadedRoomServer()
        : keys_(engine::net::KeyPair::Generate()), signer_(engine::net::TicketSigner::Generate()) {
        std::string error;
        // Port 0 lets the system pick a free one, which port() then reports to the clients.
        server_ = engine::net::NetServer::Start("127.0.0.1", 0, keys_, {}, &error);
        server_->PaceTurns(engine::rooms::kRoomServerTurn);
        peers_ = std::make_unique<engine::rooms::NetServerPeers>(*server_);
        service_ = std::make_unique<engine::rooms::RoomService>(*peers_, signer_.publicKey());
        // Started last, because the loop uses server_ and service_ from its first turn.
        thread_ = std::thread([this] {
            while (!stop_) {
                server_->Service(1ms, *service_);
                service_->Tick();
            }
        });
    }
    // The join has to finish before any member is destroyed, since the loop is still using them
    // until it sees stop_.
    ~LoadedRoomServer() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t port() const { return server_->port(); }
    const engine::net::PublicKey& key() const { return keys_.publicKey(); }
    // Signed with the key whose public half the service was given. Each n gets its own names, and
    // the time set 600 seconds ahead far outlasts the run.
    std::string Ticket(int n) const {
        return signer_.Sign(
            {"acc" + std::to_string(n), "ch" + std::to_string(n), engine::net::UnixNow() + 600});
    }
    // Call with true, then with false: the first stores a reading and the second the difference
    // from it. Until then cpuSeconds() is 0. It runs on the bench's thread and reads the server
    // thread's clock from outside.
    void Measure(bool on) {
        if (on)
            cpuAtStart_ = ThreadCpuSeconds(thread_);
        else
            cpu_ = ThreadCpuSeconds(thread_) - cpuAtStart_;
    }
    double cpuSeconds() const { return cpu_; }

private:
    engine::net::KeyPair keys_;
    engine::net::TicketSigner signer_;
    std::unique_ptr<engine::net::NetServer> server_;
    std::unique_ptr<engine::rooms::NetServerPeers> peers_;
    std::unique_ptr<engine::rooms::RoomService> service_;
    // Atomic because the bench's thread sets it while the server's thread polls it.
    std::atomic<bool> stop_{false};
    double cpuAtStart_ = 0, cpu_ = 0;
    std::thread thread_;
};

// The -1 values mean nothing was measured; a non-empty error means the run ended early and its
// numbers must not be used.
struct Figures {
    double cpuShare = -1;
    double p99Ms = -1;
    std::int64_t events = 0, records = 0;
    std::string error;
};

Figures RunRooms() {
    Figures f;
    // Declared before the clients, so it is destroyed after them and they close while it still
    // runs.
    LoadedRoomServer server;
    std::vector<std::unique_ptr<engine::net::NetClient>> clients;
    std::vector<std::uint64_t> objects(kPlayers, 0);
    std::vector<int> joined(kPlayers, 0);
    std::vector<std::int64_t> latencies;
    bool measuring = false;
    // One pass over all clients with a zero wait, so a quiet client doesn't hold up the rest.
    // Replies to setup are noted at any time, but traffic is counted only once measuring is set.
    auto pump = [&] {
        for (std::size_t i = 0; i < clients.size(); ++i)
            clients[i]->Service(
                0ms,
                [&, i](Message&& m) {
                    if (m.kind == MessageKind::RoomJoined) joined[i] = 1;
                    // 3 is the request number each player uses to ask for its object, so only the
                    // reply to its own request sets its id.
                    if (m.kind == MessageKind::RoomObjectCreated && m.request == 3)
                        objects[i] = m.Uint("object");
                    if (!measuring) return;
                    if (m.kind == MessageKind::RoomStreamRecords) ++f.records;
                    if (m.kind == MessageKind::RoomEvent) {
                        ++f.events;
                        latencies.push_back(NowNs() - m.Field("data").get<std::int64_t>());
                    }
                },
                nullptr);
    };
    for (int n = 0; n < kPlayers; ++n) {
        std::string error;
        clients.push_back(engine::net::NetClient::Connect({"127.0.0.1", server.port()},
                                                          server.key(), 5s, &error));
        if (!clients.back()) {
            f.error = error;
            return f;
        }
        const std::string room = "room" + std::to_string(n / kPlayersPerRoom);
        clients.back()->Send({MessageKind::RoomSignIn, 1, {{"ticket", server.Ticket(n)}}});
        // Player 5 joins "room1", made by player 4. The wait at the end of the loop looks at the
        // maker's flag, so in practice only makers hold it up.
        clients.back()->Send(n % kPlayersPerRoom == 0
                                 ? Message{MessageKind::RoomCreate, 2, {{"name", room}}}
                                 : Message{MessageKind::RoomJoin, 2, {{"name", room}}});
        clients.back()->Send(
            {MessageKind::RoomCreateObject,
             3,
             {{"template", "player"}, {"pose", nlohmann::json::array({0, 0, 0, 0, 0, 0, 1})}}});
        // The room's maker is in before the others ask to join it.
        while (!joined[n - n % kPlayersPerRoom]) pump();
    }
    // An id of 0 stands for an object not yet reported. The wait can also end by running out of
    // time, hence the second count after it.
    const auto setupEnd = Clock::now() + 10s;
    while (std::count(objects.begin(), objects.end(), 0u) > 0 && Clock::now() < setupEnd) pump();
    if (std::count(objects.begin(), objects.end(), 0u) > 0) {
        f.error = "not every player got its object";
        return f;
    }
    const auto start = Clock::now();
    std::vector<Schedule> schedule;
    for (int n = 0; n < kPlayers; ++n) schedule.push_back(Schedule::For(n, start));
    measuring = true;
    server.Measure(true);
    while (Clock::now() < start + kSimulated) {
        const auto now = Clock::now();
        for (int n = 0; n < kPlayers; ++n) {
            if (now >= schedule[n].nextStream) {
                // Advances from the due time, not from now, so a late pass doesn't slow the rate:
                // a send due at 50 ms but made at 53 is next due at 100. Over 3 s each player owes
                // 60 poses and 30 events.
                schedule[n].nextStream += kStreamEvery;
                clients[n]->Send(
                    {MessageKind::RoomSendStream,
                     0,
                     {{"records", nlohmann::json::array({nlohmann::json::array(
                                      {objects[n], nlohmann::json::array({1.5, 0.25, 3.0, 0, 0.7, 0,
                                                                          0.7, 4.5, 1})})})}}},
                    engine::net::kStreamChannel, false);
            }
            if (now >= schedule[n].nextEvent) {
                schedule[n].nextEvent += kEventEvery;
                clients[n]->Send(
                    {MessageKind::RoomRaiseEvent, 0, {{"code", 7}, {"to", 0}, {"data", NowNs()}}});
            }
        }
        pump();
        // Keeps the loop from spinning. The wait can add to a measured delivery time, but the
        // echo's loop pauses equally.
        std::this_thread::sleep_for(100us);
    }
    server.Measure(false);
    // measuring is still on, so events in flight when the sending stopped add their delivery times
    // too.
    const auto drainEnd = Clock::now() + 200ms;
    while (Clock::now() < drainEnd) pump();
    // For example, 0.3 s of CPU over the 3 s is a share of 0.1.
    f.cpuShare = server.cpuSeconds() / std::chrono::duration<double>(kSimulated).count();
    f.p99Ms = P99Ms(latencies);
    return f;
}

// The yardstick: a bare ENet server relaying each packet to the others of its group.
Figures RunEcho() {
    Figures f;
    EnetGroupRelay relay(kRooms);
    if (!relay.error().empty()) {
        f.error = relay.error();
        return f;
    }
    bool measuring = false;
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = relay.port();
    std::vector<ENetHost*> clients;
    std::vector<ENetPeer*> links;
    std::vector<std::int64_t> latencies;
    int connected = 0;
    auto pump = [&] {
        ENetEvent event;
        for (ENetHost* c : clients)
            while (enet_host_service(c, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                // Length alone tells the two kinds apart: events are 16 bytes, poses 90. The send
                // time is in the first 8 bytes.
                if (measuring && event.packet->dataLength == 16) {
                    std::int64_t sent = 0;
                    std::memcpy(&sent, event.packet->data, sizeof sent);
                    latencies.push_back(NowNs() - sent);
                    ++f.events;
                } else if (measuring) {
                    ++f.records;
                }
                // A received packet belongs to the receiver, which must free it; the other event
                // types skipped above carry none.
                enet_packet_destroy(event.packet);
            }
    };
    for (int n = 0; n < kPlayers; ++n) {
        clients.push_back(enet_host_create(nullptr, 1, engine::net::kChannelCount, 0, 0));
        // Only starts the connection; it completes while pump services the host, so the loop below
        // waits for the connect events.
        links.push_back(enet_host_connect(clients.back(), &to, engine::net::kChannelCount, 0));
    }
    while (connected < kPlayers) pump();
    for (int n = 0; n < kPlayers; ++n) EnetGroupRelay::JoinGroup(links[n], n / kPlayersPerRoom);
    // No reply confirms a group join, so at least 200 ms of servicing lets the joins arrive before
    // the measured traffic starts.
    for (int i = 0; i < 200; ++i) {
        pump();
        std::this_thread::sleep_for(1ms);
    }
    const std::string pose(90, 'p');  // about a sealed stream message
    const auto start = Clock::now();
    std::vector<Schedule> schedule;
    for (int n = 0; n < kPlayers; ++n) schedule.push_back(Schedule::For(n, start));
    measuring = true;
    const double cpuAtStart = relay.CpuSeconds();
    while (Clock::now() < start + kSimulated) {
        const auto now = Clock::now();
        for (int n = 0; n < kPlayers; ++n) {
            if (now >= schedule[n].nextStream) {
                schedule[n].nextStream += kStreamEvery;
                // Flags of 0 make it unreliable, like the room run's stream. ENet copies the bytes
                // into the packet, so the buffers here and below can be reused or go out of scope.
                enet_peer_send(links[n], 2, enet_packet_create(pose.data(), pose.size(), 0));
            }
            if (now >= schedule[n].nextEvent) {
                schedule[n].nextEvent += kEventEvery;
                std::uint8_t bytes[16] = {};
                const std::int64_t sent = NowNs();
                std::memcpy(bytes, &sent, sizeof sent);
                enet_peer_send(links[n], 1,
                               enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_RELIABLE));
            }
        }
        pump();
        std::this_thread::sleep_for(100us);
    }
    const double cpu = relay.CpuSeconds() - cpuAtStart;
    measuring = false;
    const auto drainEnd = Clock::now() + 200ms;
    while (Clock::now() < drainEnd) pump();
    f.cpuShare = cpu / std::chrono::duration<double>(kSimulated).count();
    f.p99Ms = P99Ms(latencies);
    // The only early return comes before any host is created, so this frees them all.
    for (ENetHost* c : clients) enet_host_destroy(c);
    return f;
}

void BM_HundredPlayersInTwentyFiveRooms(benchmark::State& state) {
    Figures rooms, echo;
    for (auto _ : state) {
        // One after the other, so neither run's server takes CPU time from the other's.
        echo = RunEcho();
        rooms = RunRooms();
    }
    if (!rooms.error.empty()) return state.SkipWithError(rooms.error.c_str());
    if (!echo.error.empty()) return state.SkipWithError(echo.error.c_str());
    state.counters["server_cpu_share"] = rooms.cpuShare;
    state.counters["echo_cpu_share"] = echo.cpuShare;
    state.counters["p99_ms"] = rooms.p99Ms;
    state.counters["echo_p99_ms"] = echo.p99Ms;
    state.counters["p99_over_echo_ms"] = rooms.p99Ms - echo.p99Ms;
    state.counters["events"] = static_cast<double>(rooms.events);
    state.counters["echo_events"] = static_cast<double>(echo.events);
    state.counters["records"] = static_cast<double>(rooms.records);
}

}  // namespace

// One iteration, because each would overwrite the figures of the one before. Real time is used
// since much of the work happens on server threads and the bench's own thread often sleeps.
BENCHMARK(BM_HundredPlayersInTwentyFiveRooms)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
