/*
 * Runs an ENet host and turns its events into Joined, Received or ReceivedInPlace, and Left calls
 * on a handler. A connecting peer gets a fresh id and an entry in one map; its first packet must
 * be the handshake, which gives the entry its sealed channel, and later packets are opened,
 * decoded and charged to its rate before the handler sees them. Departures gather in a shared list
 * which Service empties after an event and again at its end. Start must succeed before anything
 * else can be called, and nothing arrives or times out unless Service keeps being called.
 */
#include "engine/net/net_server.h"

#include <algorithm>
#include <map>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/enet_support.h"

namespace engine::net {
namespace {

// What the server keeps for one connected peer, from ENet's connect event until Drop or the
// disconnect event erases it. The peer pointer is borrowed: the ENet host owns it.
struct PeerState {
    ENetPeer* peer = nullptr;
    std::string address;
    std::optional<SealedChannel> channel;  // set once the handshake is done
    std::chrono::steady_clock::time_point joined = std::chrono::steady_clock::now();
    TokenBucket messages;
    TokenBucket refusals;
};

constexpr std::chrono::milliseconds kLateCheckEvery{200};

// The id itself is stored in ENet's user pointer, not the address of a PeerState, so an event for
// an erased peer finds nothing in the map instead of following a dangling pointer.
void* AsData(PeerId id) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}
PeerId FromData(void* data) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(data));
}

}  // namespace

struct NetServer::Impl {
    ENetHost* host = nullptr;
    KeyPair keys;
    ServerLimits limits;
    std::map<PeerId, PeerState> peers;
    // Ids start at 1 and are not reused. A null user pointer reads back as id 0, which therefore
    // matches no peer.
    PeerId nextPeer = 1;
    bool accepting = true;
    std::vector<PeerId> left;  // dropped during this Service, told to the handler at its end
    RateLimitedLog log;
    KeepRaw keepRaw = nullptr;
    std::chrono::steady_clock::time_point nextLateCheck{};
    std::string opened;  // what a packet opens to, its memory kept from packet to packet
    // Overwriting `opened` with the next packet invalidates this view, so a handler must copy
    // whatever it wants to keep past ReceivedInPlace.
    MessageView view;    // a message read in place, into `opened`
    std::chrono::microseconds pace{0};
    std::chrono::steady_clock::time_point lastTurn{};

    Impl(KeyPair k, ServerLimits l) : keys(std::move(k)), limits(l) {}
    ~Impl() {
        if (host) enet_host_destroy(host);
    }

    void SendRaw(PeerState& state, std::uint8_t channel, const std::string& bytes, bool reliable) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // ENet takes ownership of the packet only when the send succeeds; on failure it is still
        // ours to free. SendSealed follows the same rule.
        if (enet_peer_send(state.peer, channel, packet) != 0) enet_packet_destroy(packet);
    }

    // Sealed straight into the packet ENet sends: one allocation and no copy per delivery.
    void SendSealed(PeerState& state, std::uint8_t channel, std::string_view plain, bool reliable) {
        ENetPacket* packet = enet_packet_create(nullptr, SealedChannel::SealedSize(plain.size()),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) return;
        // The packet was created with exactly SealedSize bytes for this write. The channel must be
        // set already: Send and SendEncoded check that before coming here.
        state.channel->SealInto(channel, plain, packet->data);
        if (enet_peer_send(state.peer, channel, packet) != 0) enet_packet_destroy(packet);
    }

    // Erases the peer's entry, so any PeerState reference to it dangles afterwards; Receive
    // returns at once after each call. An unknown id is ignored, which makes a second drop
    // harmless.
    void Drop(PeerId id, const std::string& why) {
        auto it = peers.find(id);
        if (it == peers.end()) return;
        log.Warning("Network: dropped " + it->second.address + ": " + why);
        it->second.peer->data = nullptr;
        // This call raises no disconnect event for our side, so the erasing and the note in `left`
        // have to be done here.
        enet_peer_disconnect_now(it->second.peer, 0);
        const bool ready = it->second.channel.has_value();
        peers.erase(it);
        // A peer that never finished its handshake was never announced by Joined, so its going is
        // not reported either.
        if (ready) left.push_back(id);
    }

    void Receive(PeerId id, PeerState& state, std::uint8_t channel, std::string_view bytes,
                 NetServerHandler& handler) {
        if (!state.channel) {
            std::optional<ServerHandshake> answer;
            if (channel == kRequestChannel) answer = ServerHandshake::Answer(keys, bytes);
            if (!answer) return Drop(id, "not a handshake");
            // The welcome goes unsealed, since the client has no channel until it has read it. The
            // channel is set before Joined so that the handler can already Send from there.
            SendRaw(state, kRequestChannel, answer->welcome, true);
            state.channel = std::move(answer->channel);
            handler.Joined(id);
            return;
        }
        if (bytes.size() > kMaxPacketBytes + SealedChannel::kOverhead)
            return Drop(id, "packet of " + std::to_string(bytes.size()) + " bytes");
        switch (state.channel->Open(channel, bytes, &opened)) {
            case SealedChannel::Opened::Unsealable:
                return Drop(id, "a packet that does not open");
            case SealedChannel::Opened::Replayed:
                log.Warning("Network: a replayed packet from " + state.address + " ignored");
                return;
            case SealedChannel::Opened::Ok:
                break;
        }
        std::string error;
        if (const std::optional<MessageKind> kind = PeekKind(opened);
            kind && handler.ReadsInPlace(*kind)) {
            // The message is checked before a token is taken, so a malformed one is reported as
            // such even when the peer is also over its rate.
            if (!DecodeInPlace(opened, &view, &error))
                return Drop(id, "malformed message: " + error);
            if (!state.messages.Take()) return Drop(id, "more messages than its rate");
            return handler.ReceivedInPlace(id, view);
        }
        std::optional<Message> message = Decode(opened, &error, keepRaw);
        if (!message) return Drop(id, "malformed message: " + error);
        if (!state.messages.Take()) return Drop(id, "more messages than its rate");
        // The handler is called last because it may drop this very peer, after which `state` no
        // longer exists.
        handler.Received(id, std::move(*message));
    }
};

NetServer::NetServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NetServer::~NetServer() = default;

std::unique_ptr<NetServer> NetServer::Start(const std::string& bind, std::uint16_t port,
                                            KeyPair keys, ServerLimits limits, std::string* error) {
    StartEnet();
    const std::optional<ENetAddress> address = ResolveAddress(bind, port);
    if (!address) {
        if (error) *error = "cannot resolve the address '" + bind + "'";
        return nullptr;
    }
    // ENet refuses to create a host with more peers than its maximum, so a limit of 10000 becomes
    // 4095 instead of a failed start.
    limits.maxPeers = std::min<std::size_t>(limits.maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    auto impl = std::make_unique<Impl>(std::move(keys), limits);
    impl->host = enet_host_create(&*address, limits.maxPeers, kChannelCount, 0, 0);
    if (!impl->host) {
        if (error) *error = "cannot listen on " + bind + ":" + std::to_string(port);
        return nullptr;
    }
    impl->host->maximumPacketSize = kMaxPacketBytes + SealedChannel::kOverhead;
    // What one peer may have ENet hold for it unread: a few packets' worth, not gigabytes.
    impl->host->maximumWaitingData = 4 * (kMaxPacketBytes + SealedChannel::kOverhead);
    return std::unique_ptr<NetServer>(new NetServer(std::move(impl)));
}

std::uint16_t NetServer::port() const {
    return impl_->host->address.port;
}

// Counts peers still in their handshake too.
std::size_t NetServer::peerCount() const {
    return impl_->peers.size();
}

// Applies to messages built by Decode from the next packet on; those read in place do not consult
// it.
void NetServer::KeepRawFields(KeepRaw keepRaw) {
    impl_->keepRaw = keepRaw;
}

void NetServer::PaceTurns(std::chrono::microseconds least) {
    impl_->pace = std::max(least, std::chrono::microseconds(0));
}

void NetServer::Service(std::chrono::milliseconds wait, NetServerHandler& handler) {
    Impl& s = *impl_;
    if (s.pace.count() > 0) {
        const auto due = s.lastTurn + s.pace;
        const auto before = std::chrono::steady_clock::now();
        if (before < due) {
            enet_host_flush(s.host);  // what the last turn and its caller queued goes first
            std::this_thread::sleep_until(due);
            const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - before);
            // With a pace of 2 ms, a call 0.5 ms after the last turn and a wait of 5 ms, the sleep
            // lasts about 1.5 ms, which truncates to 1, leaving 4 ms to wait. A sleep longer than
            // the wait leaves 0, and ENet is then only polled.
            wait = std::max(wait - slept, std::chrono::milliseconds(0));
        }
        // Taken after the sleep, so the next turn is spaced from when this one really began.
        s.lastTurn = std::chrono::steady_clock::now();
    }
    ENetEvent event;
    // One full turn of ENet (send what is queued, wait, read what came), then only the
    // events that turn read: another full turn for each would walk every peer and ask the
    // socket again, to find mostly nothing.
    for (int got = enet_host_service(s.host, &event, static_cast<enet_uint32>(wait.count()));
         got > 0; got = enet_host_check_events(s.host, &event)) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                if (!s.accepting) {
                    enet_peer_disconnect_now(event.peer, 0);
                    break;
                }
                const PeerId id = s.nextPeer++;
                event.peer->data = AsData(id);
                s.peers.emplace(
                    id, PeerState{event.peer, AddressText(event.peer->address), std::nullopt,
                                  std::chrono::steady_clock::now(),
                                  TokenBucket(s.limits.messagesPerSecond, s.limits.messageBurst),
                                  TokenBucket(s.limits.refusalsPerSecond, s.limits.refusalBurst)});
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const PeerId id = FromData(event.peer->data);
                auto it = s.peers.find(id);
                if (it != s.peers.end())
                    s.Receive(id, it->second, event.channelID,
                              std::string_view(reinterpret_cast<const char*>(event.packet->data),
                                               event.packet->dataLength),
                              handler);
                // A received packet belongs to us. It is freed only after Receive, whose `bytes`
                // points into it, and `it` may be invalid by now if the peer was dropped.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const PeerId id = FromData(event.peer->data);
                auto it = s.peers.find(id);
                if (it != s.peers.end()) {
                    const bool ready = it->second.channel.has_value();
                    s.peers.erase(it);
                    if (ready) s.left.push_back(id);
                }
                event.peer->data = nullptr;
                break;
            }
            default:
                break;
        }
        if (!s.left.empty()) {
            std::vector<PeerId> gone;
            // Swapped out first because Left may itself call Drop, which would grow the list being
            // walked; such additions wait for the next round.
            gone.swap(s.left);
            for (PeerId id : gone) handler.Left(id);
        }
    }
    // Peers late with their handshake are looked for a few times a second, not on every
    // turn: a busy server turns thousands of times a second, over every peer each time.
    const auto now = std::chrono::steady_clock::now();
    if (now >= s.nextLateCheck) {
        s.nextLateCheck = now + kLateCheckEvery;
        // The ids are collected first, since Drop erases from the map and would invalidate the
        // loop's iterator. With Service called steadily, a silent peer goes between 10 and about
        // 10.2 seconds after it connected.
        std::vector<PeerId> late;
        for (const auto& [id, state] : s.peers)
            if (!state.channel && now - state.joined > kHandshakeTime) late.push_back(id);
        for (PeerId id : late) s.Drop(id, "no handshake in time");
    }
    std::vector<PeerId> gone;
    gone.swap(s.left);
    for (PeerId id : gone) handler.Left(id);
}

// True means the peer is present and past its handshake, not that the message was delivered.
bool NetServer::Send(PeerId peer, const Message& message, std::uint8_t channel, bool reliable) {
    auto it = impl_->peers.find(peer);
    if (it == impl_->peers.end() || !it->second.channel) return false;
    impl_->SendSealed(it->second, channel, Encode(message), reliable);
    return true;
}

bool NetServer::SendEncoded(PeerId peer, const std::string& encoded, std::uint8_t channel,
                            bool reliable) {
    auto it = impl_->peers.find(peer);
    if (it == impl_->peers.end() || !it->second.channel) return false;
    // Only the encoding is shared between receivers: the text is sealed anew for each peer, with
    // that peer's own channel.
    impl_->SendSealed(it->second, channel, encoded, reliable);
    return true;
}

// May be called from inside a handler's Received; if it drops the peer, Left follows once that
// event is done.
void NetServer::CountRefusal(PeerId peer, const std::string& why) {
    auto it = impl_->peers.find(peer);
    if (it != impl_->peers.end() && !it->second.refusals.Take())
        impl_->Drop(peer, "too many refused requests (the last: " + why + ")");
}

void NetServer::Drop(PeerId peer, const std::string& why) {
    impl_->Drop(peer, why);
}

// Peers already connected stay, even those still in their handshake; a new one is cut off at its
// connect event and gets no id.
void NetServer::StopAccepting() {
    impl_->accepting = false;
}

void NetServer::DisconnectAll() {
    // The entries stay in the map until ENet reports each disconnect, so Service must go on being
    // called for the queued data to leave and peerCount to fall to 0.
    for (auto& [id, state] : impl_->peers) enet_peer_disconnect_later(state.peer, 0);
}

void NetServer::Flush() {
    enet_host_flush(impl_->host);
}

}  // namespace engine::net
