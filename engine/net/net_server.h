#pragma once
// The listening end of a service: an ENet host whose peers must complete the handshake
// (secure_channel.h) before anything they send is read, and then only send sealed,
// well-formed messages (message.h) within their rate.
//
// Everything happens on the thread that calls Service(): it waits for traffic, and hands
// each peer's messages to the handler in the order they came, then its departure once.
// What drops a peer, with one log line (at most a few a second for the whole server, the
// rest counted): a packet that is too large, does not open or is not one well-formed
// message; more messages than its rate allows; too many refusals (CountRefusal) in a short
// time; no finished handshake within kHandshakeTime. A replayed packet is dropped alone.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/message.h"
#include "engine/net/message_view.h"
#include "engine/net/secure_channel.h"

namespace engine::net {

using PeerId = std::uint64_t;

struct ServerLimits {
    std::size_t maxPeers = 1024;  // ENet's own maximum is 4095
    double messagesPerSecond = 500;
    double messageBurst = 1000;
    double refusalsPerSecond = 5;
    double refusalBurst = 50;
};

class NetServerHandler {
public:
    virtual ~NetServerHandler() = default;
    virtual void Joined(PeerId) {}
    virtual void Received(PeerId peer, Message&& message) = 0;
    // Kinds the handler takes read in place (message_view.h), checked as thoroughly and
    // given to ReceivedInPlace with nothing built for them: what a relay only checks and
    // passes on. None by default.
    virtual bool ReadsInPlace(MessageKind) const { return false; }
    virtual void ReceivedInPlace(PeerId peer, const MessageView& message) {
        Received(peer, ToMessage(message));
    }
    virtual void Left(PeerId peer) = 0;
};

class NetServer {
public:
    static constexpr std::chrono::seconds kHandshakeTime{10};

    // Port 0 takes any free port. Null with *error when the address cannot be bound.
    static std::unique_ptr<NetServer> Start(const std::string& bind, std::uint16_t port,
                                            KeyPair keys, ServerLimits limits, std::string* error);
    ~NetServer();
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    std::uint16_t port() const;
    std::size_t peerCount() const;
    // The fields the handler takes raw (message.h); none unless set.
    void KeepRawFields(KeepRaw keepRaw);

    // At most one turn of Service every `least` (0, the default: no pacing). A call sooner
    // than that after the previous one's start sends what is queued, sleeps the rest, and
    // waits for traffic only for what is left of `wait`. A busy server then wakes a bounded number
    // of times a second and ENet gathers more per datagram, for at most `least` more delay.
    void PaceTurns(std::chrono::microseconds least);

    // One turn: waits up to `wait` for traffic, then hands on what that one read of the
    // socket brought; what was queued to send goes out at the start of the next turn (or
    // on Flush). Call it in a loop.
    void Service(std::chrono::milliseconds wait, NetServerHandler& handler);
    // False when the peer is gone.
    bool Send(PeerId peer, const Message& message, std::uint8_t channel = kRequestChannel,
              bool reliable = true);
    // The same with the message already encoded (Encode), for one sent to many peers.
    bool SendEncoded(PeerId peer, const std::string& encoded, std::uint8_t channel, bool reliable);
    // A well-formed request the service refused; past the peer's allowance it is dropped.
    void CountRefusal(PeerId peer, const std::string& why);
    void Drop(PeerId peer, const std::string& why);

    // Draining: new peers are turned away, the present ones asked to leave once what was
    // sent to them is delivered. True once none is left.
    void StopAccepting();
    void DisconnectAll();
    void Flush();

private:
    struct Impl;
    explicit NetServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
