// Messages relayed a second by the room service (an event from one actor to the others of
// its room, sealed, checked and stamped) in a room of 4, of 20, and over 25 rooms of 4 on
// the server's one thread, beside the yardstick: a bare ENet server relaying the same
// traffic to the same groups, with no sealing, no decoding and no rules, on the same
// loopback. The room service should keep at least half the yardstick's rate, and its rate
// over 25 rooms within 1.3x of one room's.
//
// Both sides are measured alike, as throughput: each room's sender keeps a window of bursts
// in flight (a new burst as soon as fewer than its window are owed), for a phase of fixed
// length, and then the last deliveries are waited for. Reported for each side: deliveries a
// second of wall time, and deliveries a second of its server thread's CPU time (all of that
// thread's time, read from outside it), which is what one core of that server relays
// whether or not the bench's own thread, that plays every client, keeps it busy.
//
// BM_RoomRelayAgainstEnet plays both sides in turns within one run, so that the machine's
// load falls alike on both, and reports the ratios. BM_RoomRelay's clients are the game's
// (NetClient: each delivery opened and decoded on the bench's thread); the counting clients
// of the others only count what arrives, sealed, as the yardstick's count bare packets.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench/heap_count.h"
#include "enet_group_relay.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "engine/net/room_ticket.h"
#include "engine/net/secure_channel.h"
#include "engine/rooms/room_service.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::net::Message;
using engine::net::MessageKind;
using tharnvale_bench::EnetGroupRelay;
using tharnvale_bench::ThreadCpuSeconds;

constexpr int kBurst = 50;  // events a room's sender sends at once
// Bursts a room may have in flight: at least two, and enough that kMinOwed deliveries are
// owed, so that a paced server finds work on each turn. With two bursts a room of 4 owed
// only 300, and its server, paced to 0.75 ms, waited on the bench a third of the time;
// many more in flight in the larger shapes only lengthen ENet's queues, and both sides
// then relay less per core.
constexpr std::int64_t kMinOwed = 900;
std::int64_t WindowOf(std::int64_t perRound) {
    return std::max<std::int64_t>(2, (kMinOwed + perRound - 1) / perRound);
}
constexpr auto kPhase = 250ms;

// The request that puts a client in room `room`: its first player makes it, the rest join.
Message RoomEntry(int room, bool maker) {
    const std::string name = "room" + std::to_string(room);
    return {maker ? MessageKind::RoomCreate : MessageKind::RoomJoin, 2, {{"name", name}}};
}

const Message& TheEvent() {
    static const Message event{
        MessageKind::RoomRaiseEvent,
        0,
        {{"code", 7}, {"to", 0}, {"data", nlohmann::json::array({1.5, 2, 3})}}};
    return event;
}

// One side of the comparison: a server thread and the clients in its groups.
class RelaySide {
public:
    virtual ~RelaySide() = default;
    virtual void SendBurst(int room) = 0;
    // Services every client once; the deliveries counted.
    virtual std::int64_t Pump() = 0;
    virtual double ServerCpuSeconds() = 0;
};

struct Measured {
    std::int64_t delivered = 0;
    double cpuSeconds = 0, wallSeconds = 0;
    std::uint64_t allocations = 0;  // the whole process's: the server's and the clients'
    bool lost = false;
    void AddTo(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "per_s"] = static_cast<double>(delivered) / wallSeconds;
        state.counters[prefix + "per_core_s"] = static_cast<double>(delivered) / cpuSeconds;
        state.counters[prefix + "server_busy"] = cpuSeconds / wallSeconds;
        if (bench::HeapCountWorks())
            state.counters[prefix + "allocs_per_delivery"] =
                static_cast<double>(allocations) / static_cast<double>(delivered);
    }
};

// A phase of the window: bursts kept in flight for kPhase, then the owed ones drained.
void RunPhase(RelaySide& side, int players, int rooms, Measured& m) {
    const std::int64_t perRound = static_cast<std::int64_t>(rooms) * kBurst * (players - 1);
    const double cpuBefore = side.ServerCpuSeconds();
    const std::uint64_t heapBefore = bench::HeapAllocations();
    const auto start = Clock::now();
    std::int64_t owed = 0, got = 0;
    while (Clock::now() < start + kPhase) {
        if (owed - got < WindowOf(perRound) * perRound) {
            for (int r = 0; r < rooms; ++r) side.SendBurst(r);
            owed += perRound;
        }
        got += side.Pump();
    }
    const auto deadline = Clock::now() + 5s;
    while (got < owed && Clock::now() < deadline) got += side.Pump();
    m.wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    m.cpuSeconds += side.ServerCpuSeconds() - cpuBefore;
    m.allocations += bench::HeapAllocations() - heapBefore;
    m.delivered += got;
    m.lost = m.lost || got < owed;
}

// The room service on a thread of its own, paced as a real one, without the rate limits
// that guard a real one.
class RoomServerThread {
public:
    RoomServerThread()
        : keys_(engine::net::KeyPair::Generate()), signer_(engine::net::TicketSigner::Generate()) {
        engine::net::ServerLimits limits;
        limits.messagesPerSecond = 1e9;
        limits.messageBurst = 1e9;
        std::string error;
        server_ = engine::net::NetServer::Start("127.0.0.1", 0, keys_, limits, &error);
        server_->PaceTurns(engine::rooms::kRoomServerTurn);
        peers_ = std::make_unique<engine::rooms::NetServerPeers>(*server_);
        service_ = std::make_unique<engine::rooms::RoomService>(*peers_, signer_.publicKey());
        thread_ = std::thread([this] {
            while (!stop_) {
                server_->Service(1ms, *service_);
                service_->Tick();
            }
        });
    }
    ~RoomServerThread() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t port() const { return server_->port(); }
    const engine::net::PublicKey& key() const { return keys_.publicKey(); }
    std::string Ticket(int n) const {
        return signer_.Sign(
            {"acc" + std::to_string(n), "ch" + std::to_string(n), engine::net::UnixNow() + 600});
    }
    double cpuSeconds() { return ThreadCpuSeconds(thread_); }

private:
    engine::net::KeyPair keys_;
    engine::net::TicketSigner signer_;
    std::unique_ptr<engine::net::NetServer> server_;
    std::unique_ptr<engine::rooms::NetServerPeers> peers_;
    std::unique_ptr<engine::rooms::RoomService> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A client of the room service that speaks the handshake and seals what it sends, but
// counts what comes without opening it once told to.
class CountingClient {
public:
    CountingClient(std::uint16_t port, const engine::net::PublicKey& key) : handshake_(key) {
        host_ = enet_host_create(nullptr, 1, engine::net::kChannelCount, 0, 0);
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        peer_ = enet_host_connect(host_, &to, engine::net::kChannelCount, 0);
    }
    ~CountingClient() { enet_host_destroy(host_); }
    bool ready() const { return channel_.has_value(); }
    void Send(const Message& m) { SendEncoded(engine::net::Encode(m)); }
    void SendEncoded(const std::string& encoded) {
        const std::string sealed = channel_->Seal(engine::net::kRequestChannel, encoded);
        enet_peer_send(peer_, engine::net::kRequestChannel,
                       enet_packet_create(sealed.data(), sealed.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    // Services the host: before counting, opens each message and tells `seen` its kind.
    std::int64_t Pump(bool counting, const std::function<void(MessageKind)>& seen = {}) {
        std::int64_t got = 0;
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                const std::string hello = handshake_.Hello();
                enet_peer_send(
                    peer_, engine::net::kRequestChannel,
                    enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
            }
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                         event.packet->dataLength);
            if (!channel_) {
                channel_ = handshake_.Finish(bytes);
            } else if (counting) {
                ++got;
            } else {
                std::string plain;
                if (channel_->Open(event.channelID, bytes, &plain) ==
                    engine::net::SealedChannel::Opened::Ok)
                    if (auto m = engine::net::Decode(plain, nullptr); m && seen) seen(m->kind);
            }
            enet_packet_destroy(event.packet);
        }
        return got;
    }

private:
    engine::net::ClientHandshake handshake_;
    std::optional<engine::net::SealedChannel> channel_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

// The room service with counting clients; `error` set when they could not all join.
class CountingRooms final : public RelaySide {
public:
    CountingRooms(int players, int rooms)
        : players_(players), event_(engine::net::Encode(TheEvent())) {
        std::vector<int> joined(players * rooms, 0);
        for (int n = 0; n < players * rooms; ++n)
            clients_.push_back(std::make_unique<CountingClient>(server_.port(), server_.key()));
        const auto deadline = Clock::now() + 10s;
        auto pumpAll = [&] {
            for (std::size_t i = 0; i < clients_.size(); ++i)
                clients_[i]->Pump(false, [&, i](MessageKind kind) {
                    if (kind == MessageKind::RoomJoined) joined[i] = 1;
                });
        };
        while (std::any_of(clients_.begin(), clients_.end(), [](auto& c) { return !c->ready(); }) &&
               Clock::now() < deadline)
            pumpAll();
        for (int r = 0; r < rooms; ++r)
            for (int p = 0; p < players; ++p) {
                const int n = r * players + p;
                if (!clients_[n]->ready()) break;
                clients_[n]->Send({MessageKind::RoomSignIn, 1, {{"ticket", server_.Ticket(n)}}});
                clients_[n]->Send(RoomEntry(r, p == 0));
                while (!joined[r * players] && Clock::now() < deadline) pumpAll();
            }
        while (std::count(joined.begin(), joined.end(), 1) < players * rooms &&
               Clock::now() < deadline)
            pumpAll();
        if (std::count(joined.begin(), joined.end(), 1) < players * rooms)
            error = "not every client joined";
        // What the joins still owe (others entering) is drained before counting.
        for (int i = 0; i < 100; ++i) {
            pumpAll();
            std::this_thread::sleep_for(1ms);
        }
    }
    void SendBurst(int room) override {
        for (int k = 0; k < kBurst; ++k) clients_[room * players_]->SendEncoded(event_);
    }
    std::int64_t Pump() override {
        std::int64_t got = 0;
        for (auto& c : clients_) got += c->Pump(true);
        return got;
    }
    double ServerCpuSeconds() override { return server_.cpuSeconds(); }
    std::string error;

private:
    RoomServerThread server_;
    int players_;
    std::string event_;
    std::vector<std::unique_ptr<CountingClient>> clients_;
};

// The room service with the game's clients.
class GameClientRooms final : public RelaySide {
public:
    GameClientRooms(int players, int rooms) : players_(players) {
        joined_.assign(players * rooms, 0);
        const auto deadline = Clock::now() + 10s;
        for (int r = 0; r < rooms && error.empty(); ++r)
            for (int p = 0; p < players; ++p) {
                const int n = r * players + p;
                clients_.push_back(engine::net::NetClient::Connect({"127.0.0.1", server_.port()},
                                                                   server_.key(), 5s, &error));
                if (!clients_.back()) return;
                clients_.back()->Send(
                    {MessageKind::RoomSignIn, 1, {{"ticket", server_.Ticket(n)}}});
                clients_.back()->Send(RoomEntry(r, p == 0));
                // Each joins after its room's maker is in.
                while (!joined_[r * players] && Clock::now() < deadline) Pump();
            }
        while (std::count(joined_.begin(), joined_.end(), 1) < players * rooms &&
               Clock::now() < deadline)
            Pump();
        if (std::count(joined_.begin(), joined_.end(), 1) < players * rooms)
            error = "not every client joined";
    }
    void SendBurst(int room) override {
        for (int k = 0; k < kBurst; ++k) clients_[room * players_]->Send(TheEvent());
    }
    std::int64_t Pump() override {
        std::int64_t got = 0;
        for (std::size_t i = 0; i < clients_.size(); ++i)
            clients_[i]->Service(
                0ms,
                [&, i](Message&& m) {
                    if (m.kind == MessageKind::RoomJoined) joined_[i] = 1;
                    if (m.kind == MessageKind::RoomEvent) ++got;
                },
                nullptr);
        return got;
    }
    double ServerCpuSeconds() override { return server_.cpuSeconds(); }
    std::string error;

private:
    RoomServerThread server_;
    int players_;
    std::vector<int> joined_;
    std::vector<std::unique_ptr<engine::net::NetClient>> clients_;
};

// The yardstick: bare ENet clients of the bare relay, each room one of its groups.
class EnetGroups final : public RelaySide {
public:
    EnetGroups(int players, int rooms) : players_(players), relay_(rooms), payload_(60, 'x') {
        error = relay_.error();
        if (!error.empty()) return;
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = relay_.port();
        for (int n = 0; n < players * rooms; ++n) {
            clients_.push_back(enet_host_create(nullptr, 1, engine::net::kChannelCount, 0, 0));
            links_.push_back(
                enet_host_connect(clients_.back(), &to, engine::net::kChannelCount, 0));
        }
        const auto deadline = Clock::now() + 10s;
        while (connected_ < players * rooms && Clock::now() < deadline) Pump();
        if (connected_ < players * rooms) error = "not every client connected";
        for (int n = 0; n < players * rooms; ++n) EnetGroupRelay::JoinGroup(links_[n], n / players);
        for (int i = 0; i < 200; ++i) {
            Pump();
            std::this_thread::sleep_for(1ms);
        }
    }
    ~EnetGroups() override {
        for (ENetHost* c : clients_) enet_host_destroy(c);
    }
    void SendBurst(int room) override {
        // About the size of a sealed event.
        for (int k = 0; k < kBurst; ++k)
            enet_peer_send(
                links_[room * players_], 0,
                enet_packet_create(payload_.data(), payload_.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    std::int64_t Pump() override {
        std::int64_t got = 0;
        ENetEvent event;
        for (ENetHost* c : clients_)
            while (enet_host_service(c, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected_;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    ++got;
                    enet_packet_destroy(event.packet);
                }
            }
        return got;
    }
    double ServerCpuSeconds() override { return relay_.CpuSeconds(); }
    std::string error;

private:
    int players_;
    EnetGroupRelay relay_;
    std::string payload_;
    std::vector<ENetHost*> clients_;
    std::vector<ENetPeer*> links_;
    int connected_ = 0;
};

template <class Side>
void RunOneSide(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int rooms = static_cast<int>(state.range(1));
    Side side(players, rooms);
    if (!side.error.empty()) return state.SkipWithError(side.error.c_str());
    Measured m;
    for (auto _ : state) RunPhase(side, players, rooms, m);
    if (m.lost) return state.SkipWithError("deliveries were lost");
    state.SetItemsProcessed(m.delivered);
    m.AddTo(state, "");
}

void BM_RoomRelay(benchmark::State& state) {
    RunOneSide<GameClientRooms>(state);
}
void BM_RoomRelaySealedCounts(benchmark::State& state) {
    RunOneSide<CountingRooms>(state);
}
void BM_EnetRelayYardstick(benchmark::State& state) {
    RunOneSide<EnetGroups>(state);
}

// Both sides in turns, a phase each per iteration, in one run.
void BM_RoomRelayAgainstEnet(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int rooms = static_cast<int>(state.range(1));
    EnetGroups echo(players, rooms);
    CountingRooms service(players, rooms);
    if (!echo.error.empty()) return state.SkipWithError(echo.error.c_str());
    if (!service.error.empty()) return state.SkipWithError(service.error.c_str());
    Measured e, r;
    for (auto _ : state) {
        RunPhase(echo, players, rooms, e);
        RunPhase(service, players, rooms, r);
    }
    if (e.lost || r.lost) return state.SkipWithError("deliveries were lost");
    r.AddTo(state, "rooms_");
    e.AddTo(state, "echo_");
    state.counters["ratio_per_core"] = (static_cast<double>(r.delivered) / r.cpuSeconds) /
                                       (static_cast<double>(e.delivered) / e.cpuSeconds);
    state.counters["ratio_per_s"] = (static_cast<double>(r.delivered) / r.wallSeconds) /
                                    (static_cast<double>(e.delivered) / e.wallSeconds);
}

// Every relay bench plays the same shapes: a room of 4, a room of 20, 25 rooms of 4.
void RelayShapes(benchmark::internal::Benchmark* b) {
    b->Args({4, 1})->Args({20, 1})->Args({4, 25});
    b->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_RoomRelayAgainstEnet)->Apply(RelayShapes);
BENCHMARK(BM_RoomRelay)->Apply(RelayShapes);
BENCHMARK(BM_RoomRelaySealedCounts)->Apply(RelayShapes);
BENCHMARK(BM_EnetRelayYardstick)->Apply(RelayShapes);

namespace {

// The service's own handling of one relayed event in a room of 4, with no network: the
// packet read as the NetServer reads it, checked, stamped and written once for its
// receivers (sealing, the same either way, left out). Arg 1: read in place, as the server
// reads it; 0: decoded whole into a Message and its JSON values. Arg 0: the data's floats
// (3: a small event; 64: a large one). "allocs_per_event": heap blocks asked for an event.
class DiscardingPeers final : public engine::rooms::RoomPeers {
public:
    void Send(engine::net::PeerId, const Message&, const std::string& encoded, std::uint8_t,
              bool) override {
        bytes += encoded.size();
    }
    void SendEncoded(engine::net::PeerId, const std::string& encoded, std::uint8_t, bool) override {
        bytes += encoded.size();
    }
    void CountRefusal(engine::net::PeerId, const std::string&) override {}
    std::size_t bytes = 0;
};

void BM_RoomServiceHandlesAnEvent(benchmark::State& state) {
    const auto signer = engine::net::TicketSigner::Generate();
    DiscardingPeers peers;
    engine::rooms::RoomService service(peers, signer.publicKey());
    const engine::net::KeepRaw keep =
        state.range(1) ? &engine::rooms::RoomService::PassesOnRaw : nullptr;
    auto send = [&](engine::net::PeerId peer, const Message& m) {
        service.Received(peer, *engine::net::Decode(engine::net::Encode(m), nullptr, keep));
    };
    for (engine::net::PeerId p = 1; p <= 4; ++p) {
        send(p, {MessageKind::RoomSignIn,
                 1,
                 {{"ticket", signer.Sign({"acc" + std::to_string(p), "ch" + std::to_string(p),
                                          engine::net::UnixNow() + 600})}}});
        send(p, p == 1 ? Message{MessageKind::RoomCreate, 2, {{"name", "r"}}}
                       : Message{MessageKind::RoomJoin, 2, {{"name", "r"}}});
    }
    nlohmann::json data = nlohmann::json::array();
    for (int i = 0; i < state.range(0); ++i) data.push_back(0.5 + i);
    const std::string packet = engine::net::Encode(
        {MessageKind::RoomRaiseEvent, 0, {{"code", 7}, {"to", 0}, {"data", data}}});
    const std::uint64_t heapBefore = bench::HeapAllocations();
    for (auto _ : state) {
        if (keep) {
            engine::net::MessageView view;
            engine::net::DecodeInPlace(packet, &view, nullptr);
            service.ReceivedInPlace(1, view);
        } else {
            service.Received(1, std::move(*engine::net::Decode(packet, nullptr)));
        }
    }
    const std::uint64_t allocations = bench::HeapAllocations() - heapBefore;
    benchmark::DoNotOptimize(peers.bytes);
    state.SetItemsProcessed(state.iterations());
    if (bench::HeapCountWorks())
        state.counters["allocs_per_event"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_RoomServiceHandlesAnEvent)->ArgsProduct({{3, 64}, {0, 1}});
