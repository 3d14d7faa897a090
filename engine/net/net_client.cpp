/*
 * Keeps one encrypted ENet connection to a server. Connect opens the socket, sends the handshake's
 * hello once ENet is connected, and returns a client only after the reply has yielded a sealed
 * channel. Send then encodes, seals and queues a message, while Service receives packets, opens
 * and decodes them and hands each message to a callback. The methods share Impl, whose `connected`
 * flag turns false when the link is lost or the server sends something unusable; after that Send
 * and Service refuse, and a new client is needed.
 */
#include "engine/net/net_client.h"

#include "engine/net/enet_support.h"

namespace engine::net {

struct NetClient::Impl {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::string name;
    std::optional<SealedChannel> channel;
    bool connected = false;

    // Also runs for a half-built Impl when Connect fails, hence the tests. The peer belongs to the
    // host and is released with it, so the goodbye must come first.
    ~Impl() {
        if (peer && connected) {
            // A polite goodbye, so the server frees the session now rather than at its timeout.
            enet_peer_disconnect_now(peer, 0);
            enet_host_flush(host);
        }
        if (host) enet_host_destroy(host);
    }
};

NetClient::NetClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs to delete it.
NetClient::~NetClient() = default;

// Blocks until the handshake is done, the timeout passes or *cancel turns true. Each early return
// destroys `impl`, which closes the socket.
std::unique_ptr<NetClient> NetClient::Connect(const Endpoint& server, const PublicKey& serverKey,
                                              std::chrono::milliseconds timeout, std::string* error,
                                              const std::atomic<bool>* cancel) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<NetClient> {
        if (error) *error = why;
        return nullptr;
    };
    StartEnet();
    auto impl = std::make_unique<Impl>();
    impl->name = server.Text();
    const std::optional<ENetAddress> address = ResolveAddress(server.host, server.port);
    if (!address) return fail("cannot resolve the server " + impl->name);
    // A null address makes a host that accepts no incoming connections; it has room for one peer
    // and no bandwidth limit.
    impl->host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!impl->host) return fail("cannot open a network socket");
    // Sealing adds kOverhead bytes, so the limit covers a message of the full kMaxPacketBytes once
    // sealed.
    impl->host->maximumPacketSize = kMaxPacketBytes + SealedChannel::kOverhead;
    // Only starts the connection; it stands when the CONNECT event arrives in the loop below.
    impl->peer = enet_host_connect(impl->host, &*address, kChannelCount, 0);
    if (!impl->peer) return fail("cannot connect to " + impl->name);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto remaining = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped before the cast, as a deadline 5 ms past would otherwise become a wait of over
        // four billion.
        return static_cast<enet_uint32>(std::max<long long>(0, left.count()));
    };
    const ClientHandshake handshake(serverKey);
    ENetEvent event;
    while (!impl->channel) {
        const enet_uint32 wait = remaining();
        if (wait == 0) return fail("no answer from the server " + impl->name);
        if (cancel && cancel->load())
            return fail("connecting to the server " + impl->name + " was given up");
        // Waits in slices of at most 50 ms so that `cancel` is noticed soon. With 120 ms left the
        // waits are about 50, 50 and 20. An ENet error is treated like silence and tried again
        // until the deadline.
        if (enet_host_service(impl->host, &event, std::min<enet_uint32>(wait, 50)) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            impl->connected = true;
            const std::string hello = handshake.Hello();
            ENetPacket* packet =
                enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE);
            if (enet_peer_send(impl->peer, kRequestChannel, packet) != 0) {
                // ENet takes over a packet only when the send succeeds, so a refused one must be
                // freed here.
                enet_packet_destroy(packet);
                return fail("cannot send to the server " + impl->name);
            }
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            impl->connected = false;
            return fail("the server " + impl->name + " closed the connection");
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                         event.packet->dataLength);
            // `bytes` points into the packet, so Finish has to run before the packet is destroyed.
            // The first reply decides: if it yields no channel, the attempt ends.
            impl->channel = handshake.Finish(bytes);
            enet_packet_destroy(event.packet);
            if (!impl->channel)
                return fail("the server " + impl->name +
                            " did not prove the key it was given; not going on");
        }
    }
    return std::unique_ptr<NetClient>(new NetClient(std::move(impl)));
}

// True means queued, not delivered; the bytes leave at the next Flush or Service. `channel` goes
// into the seal as well as to ENet, and the two must agree, since the receiving side opens a
// packet with the channel it came on.
bool NetClient::Send(const Message& message, std::uint8_t channel, bool reliable) {
    if (!impl_->connected) return false;
    const std::string sealed = impl_->channel->Seal(channel, Encode(message));
    ENetPacket* packet =
        enet_packet_create(sealed.data(), sealed.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(impl_->peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// Returns true when nothing arrived, too. Messages handed over before a failure stay delivered.
// `received` must not destroy this client, as the loop goes on using it afterwards.
bool NetClient::Service(std::chrono::milliseconds wait,
                        const std::function<void(Message&&)>& received, std::string* why) {
    if (!impl_->connected) {
        if (why) *why = "not connected to " + impl_->name;
        return false;
    }
    ENetEvent event;
    auto timeout = static_cast<enet_uint32>(wait.count());
    while (enet_host_service(impl_->host, &event, timeout) > 0) {
        // Only the first wait may block; after that the loop takes what is already there. With a
        // wait of 10 ms and three packets queued, all three are handled at once.
        timeout = 0;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            impl_->connected = false;
            if (why) *why = "the connection to " + impl_->name + " was lost";
            return false;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                     event.packet->dataLength);
        std::string plain;
        const SealedChannel::Opened opened = impl_->channel->Open(event.channelID, bytes, &plain);
        enet_packet_destroy(event.packet);
        // A replayed packet is dropped without ending the connection, unlike one that does not
        // open or decode.
        if (opened == SealedChannel::Opened::Replayed) continue;
        std::string error;
        std::optional<Message> message;
        if (opened == SealedChannel::Opened::Ok) message = Decode(plain, &error);
        if (!message) {
            enet_peer_disconnect_now(impl_->peer, 0);
            // Keeps the destructor from disconnecting the peer a second time.
            impl_->connected = false;
            if (why)
                *why = "the server " + impl_->name + " sent " +
                       (opened == SealedChannel::Opened::Ok
                            ? "a malformed message: " + error
                            : std::string("a packet that does not open"));
            return false;
        }
        received(std::move(*message));
    }
    return true;
}

void NetClient::Flush() {
    enet_host_flush(impl_->host);
}

// Only waits for the socket to become readable and takes nothing from it; Service must follow.
// ENet sends no acknowledgements or resends in the meantime, so long waits delay them.
void NetClient::WaitForTraffic(std::chrono::milliseconds wait) const {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(impl_->host->socket, &condition, static_cast<enet_uint32>(wait.count()));
}

bool NetClient::connected() const {
    return impl_->connected;
}

// ENet's running mean rather than the last packet's time. It describes the link only while
// connected() is true.
std::uint32_t NetClient::roundTripMs() const {
    return impl_->peer ? impl_->peer->roundTripTime : 0;
}

const std::string& NetClient::serverName() const {
    return impl_->name;
}

}  // namespace engine::net
