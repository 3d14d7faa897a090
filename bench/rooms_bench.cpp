// Messages relayed a second by the room service (an event from one actor to the others of
// its room, sealed, checked and stamped) in a room of 4, of 20, and over 25 rooms of 4 on
// the server's one thread, beside the yardstick: a bare ENet server relaying the same
// traffic to the same groups, with no sealing, no decoding and no rules, on the same
// loopback. The room service should keep at least half the yardstick's rate, and its rate
// over 25 rooms within 1.3x of one room's.
//
// BM_RoomRelay's clients are the game's (NetClient: each delivery opened and decoded on the
// bench's one thread). BM_RoomRelaySealedCounts' clients only count what arrives, sealed,
// as the yardstick's count bare packets: that is the server's own rate.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "engine/net/room_ticket.h"
#include "engine/net/secure_channel.h"
#include "engine/rooms/room_service.h"

namespace {

using namespace std::chrono_literals;
using engine::net::Message;
using engine::net::MessageKind;

constexpr int kBurst = 50;  // events each room's sender sends an iteration

// The room service on a thread of its own, without the rate limits that guard a real one.
class RoomServerThread {
public:
    RoomServerThread()
        : keys_(engine::net::KeyPair::Generate()), signer_(engine::net::TicketSigner::Generate()) {
        engine::net::ServerLimits limits;
        limits.messagesPerSecond = 1e9;
        limits.messageBurst = 1e9;
        std::string error;
        server_ = engine::net::NetServer::Start("127.0.0.1", 0, keys_, limits, &error);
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
    void Send(const Message& m) {
        const std::string sealed =
            channel_->Seal(engine::net::kRequestChannel, engine::net::Encode(m));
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

void BM_RoomRelaySealedCounts(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int rooms = static_cast<int>(state.range(1));
    RoomServerThread server;
    std::vector<std::unique_ptr<CountingClient>> clients;
    std::vector<int> joined(players * rooms, 0);
    for (int n = 0; n < players * rooms; ++n)
        clients.push_back(std::make_unique<CountingClient>(server.port(), server.key()));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto pumpAll = [&] {
        for (std::size_t i = 0; i < clients.size(); ++i)
            clients[i]->Pump(false, [&, i](MessageKind kind) {
                if (kind == MessageKind::RoomJoined) joined[i] = 1;
            });
    };
    while (std::any_of(clients.begin(), clients.end(), [](auto& c) { return !c->ready(); }) &&
           std::chrono::steady_clock::now() < deadline)
        pumpAll();
    for (int r = 0; r < rooms; ++r)
        for (int p = 0; p < players; ++p) {
            const int n = r * players + p;
            const std::string name = "room" + std::to_string(r);
            clients[n]->Send({MessageKind::RoomSignIn, 1, {{"ticket", server.Ticket(n)}}});
            clients[n]->Send(p == 0 ? Message{MessageKind::RoomCreate, 2, {{"name", name}}}
                                    : Message{MessageKind::RoomJoin, 2, {{"name", name}}});
            while (!joined[r * players] && std::chrono::steady_clock::now() < deadline) pumpAll();
        }
    while (std::count(joined.begin(), joined.end(), 1) < players * rooms &&
           std::chrono::steady_clock::now() < deadline)
        pumpAll();
    if (std::count(joined.begin(), joined.end(), 1) < players * rooms)
        return state.SkipWithError("not every client joined");
    // What the joins still owe (others entering) is drained before counting.
    for (int i = 0; i < 100; ++i) {
        pumpAll();
        std::this_thread::sleep_for(1ms);
    }
    std::int64_t delivered = 0;
    const std::int64_t perIteration = static_cast<std::int64_t>(rooms) * kBurst * (players - 1);
    for (auto _ : state) {
        const std::int64_t target = delivered + perIteration;
        for (int r = 0; r < rooms; ++r)
            for (int k = 0; k < kBurst; ++k)
                clients[r * players]->Send(
                    {MessageKind::RoomRaiseEvent,
                     0,
                     {{"code", 7}, {"to", 0}, {"data", nlohmann::json::array({1.5, 2, 3})}}});
        while (delivered < target)
            for (auto& c : clients) delivered += c->Pump(true);
    }
    state.SetItemsProcessed(state.iterations() * perIteration);
}

void BM_RoomRelay(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int rooms = static_cast<int>(state.range(1));
    RoomServerThread server;
    std::vector<std::unique_ptr<engine::net::NetClient>> clients;
    std::vector<int> joined(players * rooms, 0);
    std::int64_t delivered = 0;
    auto pump = [&] {
        for (std::size_t i = 0; i < clients.size(); ++i)
            clients[i]->Service(
                0ms,
                [&, i](Message&& m) {
                    if (m.kind == MessageKind::RoomJoined) joined[i] = 1;
                    if (m.kind == MessageKind::RoomEvent) ++delivered;
                },
                nullptr);
    };
    for (int r = 0; r < rooms; ++r)
        for (int p = 0; p < players; ++p) {
            const int n = r * players + p;
            std::string error;
            clients.push_back(engine::net::NetClient::Connect({"127.0.0.1", server.port()},
                                                              server.key(), 5s, &error));
            if (!clients.back()) return state.SkipWithError(error.c_str());
            clients.back()->Send({MessageKind::RoomSignIn, 1, {{"ticket", server.Ticket(n)}}});
            const std::string name = "room" + std::to_string(r);
            clients.back()->Send(p == 0 ? Message{MessageKind::RoomCreate, 2, {{"name", name}}}
                                        : Message{MessageKind::RoomJoin, 2, {{"name", name}}});
            // Each joins after its room's maker is in.
            while (!joined[r * players]) pump();
        }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::count(joined.begin(), joined.end(), 1) < players * rooms &&
           std::chrono::steady_clock::now() < deadline)
        pump();
    const std::int64_t perIteration = static_cast<std::int64_t>(rooms) * kBurst * (players - 1);
    for (auto _ : state) {
        const std::int64_t target = delivered + perIteration;
        for (int r = 0; r < rooms; ++r)
            for (int k = 0; k < kBurst; ++k)
                clients[r * players]->Send(
                    {MessageKind::RoomRaiseEvent,
                     0,
                     {{"code", 7}, {"to", 0}, {"data", nlohmann::json::array({1.5, 2, 3})}}});
        while (delivered < target) pump();
    }
    state.SetItemsProcessed(state.iterations() * perIteration);
}

// The yardstick: bare ENet hosts, the server relaying each packet to its group's others.
void BM_EnetRelayYardstick(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int rooms = static_cast<int>(state.range(1));
    enet_initialize();  // as the engine does once; a second call changes nothing
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* host = enet_host_create(&address, 1024, engine::net::kChannelCount, 0, 0);
    if (!host) return state.SkipWithError("no ENet host");
    std::atomic<bool> stop{false};
    std::thread relay([&] {
        std::vector<std::vector<ENetPeer*>> groups(rooms);
        ENetEvent event;
        while (!stop) {
            if (enet_host_service(host, &event, 1) <= 0) continue;
            do {
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                if (event.packet->dataLength == 1) {  // "my group"
                    const int g = event.packet->data[0];
                    event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(g));
                    groups[g].push_back(event.peer);
                } else {
                    const auto g = reinterpret_cast<std::uintptr_t>(event.peer->data);
                    for (ENetPeer* other : groups[g])
                        if (other != event.peer)
                            enet_peer_send(
                                other, 1,
                                enet_packet_create(event.packet->data, event.packet->dataLength,
                                                   ENET_PACKET_FLAG_RELIABLE));
                }
                enet_packet_destroy(event.packet);
            } while (enet_host_check_events(host, &event) > 0);
        }
    });
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = host->address.port;
    std::vector<ENetHost*> clients;
    std::vector<ENetPeer*> links;
    std::int64_t delivered = 0;
    int connected = 0;
    auto pump = [&] {
        ENetEvent event;
        for (ENetHost* c : clients)
            while (enet_host_service(c, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    ++delivered;
                    enet_packet_destroy(event.packet);
                }
            }
    };
    for (int n = 0; n < players * rooms; ++n) {
        clients.push_back(enet_host_create(nullptr, 1, engine::net::kChannelCount, 0, 0));
        links.push_back(enet_host_connect(clients.back(), &to, engine::net::kChannelCount, 0));
    }
    while (connected < players * rooms) pump();
    for (int n = 0; n < players * rooms; ++n) {
        const std::uint8_t group = static_cast<std::uint8_t>(n / players);
        enet_peer_send(links[n], 0, enet_packet_create(&group, 1, ENET_PACKET_FLAG_RELIABLE));
    }
    for (int i = 0; i < 200; ++i) {
        pump();
        std::this_thread::sleep_for(1ms);
    }
    // About the size of a sealed event.
    const std::string payload(60, 'x');
    const std::int64_t perIteration = static_cast<std::int64_t>(rooms) * kBurst * (players - 1);
    for (auto _ : state) {
        const std::int64_t target = delivered + perIteration;
        for (int r = 0; r < rooms; ++r)
            for (int k = 0; k < kBurst; ++k)
                enet_peer_send(
                    links[r * players], 0,
                    enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE));
        while (delivered < target) pump();
    }
    state.SetItemsProcessed(state.iterations() * perIteration);
    stop = true;
    relay.join();
    for (ENetHost* c : clients) enet_host_destroy(c);
    enet_host_destroy(host);
}

}  // namespace

BENCHMARK(BM_RoomRelay)->Args({4, 1})->Args({20, 1})->Args({4, 25})->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RoomRelaySealedCounts)
    ->Args({4, 1})
    ->Args({20, 1})
    ->Args({4, 25})
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_EnetRelayYardstick)
    ->Args({4, 1})
    ->Args({20, 1})
    ->Args({4, 25})
    ->UseRealTime()
    ->MinTime(1.0);

namespace {

// The service's own handling of one relayed event in a room of 4, with no network: the
// packet decoded as the NetServer decodes it, checked, stamped and encoded once for its
// receivers (sealing, the same either way, left out). Arg 1: the event's data kept raw, as
// the server keeps it; 0: read into JSON values and written again. Arg 0: the data's
// floats (3: a small event; 64: a large one).
class DiscardingPeers final : public engine::rooms::RoomPeers {
public:
    void Send(engine::net::PeerId, const Message&, const std::string& encoded, std::uint8_t,
              bool) override {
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
    for (auto _ : state) {
        std::optional<Message> m = engine::net::Decode(packet, nullptr, keep);
        service.Received(1, std::move(*m));
    }
    benchmark::DoNotOptimize(peers.bytes);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_RoomServiceHandlesAnEvent)->ArgsProduct({{3, 64}, {0, 1}});
