#pragma once
// The calling end of a service: one ENet connection to one server, which must prove the
// public key the client was given before anything else is sent (secure_channel.h).
//
// Not thread-safe but for WaitForTraffic: one thread at a time sends and services it (the
// services' client libraries each keep a thread of their own for that). A server that sends what
// does not open or decode ends the connection, as a server drops such a client.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/endpoint.h"
#include "engine/net/message.h"
#include "engine/net/secure_channel.h"

namespace engine::net {

class NetClient {
public:
    // Null with *error when the server cannot be reached in `timeout`, or does not prove
    // `serverKey` ("server HOST:PORT did not prove ...": the client does not go on), or
    // when `cancel` is set meanwhile (looked at every 50 ms at most).
    static std::unique_ptr<NetClient> Connect(const Endpoint& server, const PublicKey& serverKey,
                                              std::chrono::milliseconds timeout, std::string* error,
                                              const std::atomic<bool>* cancel = nullptr);
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // False once the connection is gone.
    bool Send(const Message& message, std::uint8_t channel = kRequestChannel, bool reliable = true);
    // Waits up to `wait` for traffic, hands each message that came to `received`; false
    // (with *why) once the connection is gone.
    bool Service(std::chrono::milliseconds wait, const std::function<void(Message&&)>& received,
                 std::string* why);
    void Flush();
    // Waits up to `wait` for a packet to arrive, without reading it or touching anything
    // else of the connection: a thread may wait here while another sends or services.
    void WaitForTraffic(std::chrono::milliseconds wait) const;
    bool connected() const;
    const std::string& serverName() const;
    // ENet's smoothed measure of the round trip to the server, in milliseconds.
    std::uint32_t roundTripMs() const;

private:
    struct Impl;
    explicit NetClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
