#pragma once
// The yardstick of the room benches: a bare ENet server on a thread of its own, relaying
// each packet to the other peers of its sender's group on the packet's own channel and with
// its own flags, with no sealing, no decoding and no rules. A peer names its group first,
// in a one-byte packet (JoinGroup).

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace tharnvale_bench {

// All of a thread's CPU time, its waits included, read from another thread.
double ThreadCpuSeconds(std::thread& thread);

class EnetGroupRelay {
public:
    explicit EnetGroupRelay(int groups);
    ~EnetGroupRelay();
    EnetGroupRelay(const EnetGroupRelay&) = delete;
    EnetGroupRelay& operator=(const EnetGroupRelay&) = delete;

    // Empty unless the relay could not listen.
    const std::string& error() const { return error_; }
    // Where its clients connect: 127.0.0.1 on this port.
    std::uint16_t port() const;
    double CpuSeconds() { return ThreadCpuSeconds(thread_); }

    // What a client sends first, on `link` to this relay; groups number from 0 to 255.
    static void JoinGroup(ENetPeer* link, int group);

private:
    ENetHost* host_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::string error_;
};

}  // namespace tharnvale_bench
