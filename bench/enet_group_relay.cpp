/*
 * Runs an ENet host on a background thread that sorts peers into groups and copies packets between
 * them. The constructor opens the host before starting the thread, and from then on the thread
 * alone services it until the destructor has joined it. Packet length decides the path: one byte
 * records the sender's group in its peer data and the member list, any other length is relayed.
 */
#include "enet_group_relay.h"

#include <pthread.h>
#include <time.h>

#include <vector>

#include "engine/net/protocol.h"

namespace tharnvale_bench {

double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock{};
    timespec t{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

EnetGroupRelay::EnetGroupRelay(int groups) {
    enet_initialize();  // as the engine does once; a second call changes nothing
    ENetAddress address{};
    // The port stays zero, so the system picks a free one and ENet stores it in the host's
    // address, where port() reads it.
    enet_address_set_host(&address, "127.0.0.1");
    host_ = enet_host_create(&address, 1024, engine::net::kChannelCount, 0, 0);
    if (!host_) {
        error_ = "no ENet host";
        return;
    }
    thread_ = std::thread([this, groups] {
        std::vector<std::vector<ENetPeer*>> members(groups);
        ENetEvent event;
        while (!stop_) {
            // Waits at most one millisecond, so an idle thread still notices stop_ promptly.
            if (enet_host_service(host_, &event, 1) <= 0) continue;
            do {
                // Here `continue` jumps to the loop condition, which fetches the next event.
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                if (event.packet->dataLength == 1) {
                    const int g = event.packet->data[0];
                    if (g < groups) {
                        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(g));
                        members[g].push_back(event.peer);
                    }
                } else {
                    const auto g = reinterpret_cast<std::uintptr_t>(event.peer->data);
                    for (ENetPeer* other : members[g])
                        if (other != event.peer)
                            enet_peer_send(
                                other, event.channelID,
                                enet_packet_create(event.packet->data, event.packet->dataLength,
                                                   event.packet->flags));
                }
                // enet_packet_create copied the bytes for each receiver, so the received packet
                // can go.
                enet_packet_destroy(event.packet);
            } while (enet_host_check_events(host_, &event) > 0);
        }
    });
}

EnetGroupRelay::~EnetGroupRelay() {
    stop_ = true;
    // The thread must finish first, because it uses the host until it ends.
    if (thread_.joinable()) thread_.join();
    if (host_) enet_host_destroy(host_);
}

std::uint16_t EnetGroupRelay::port() const {
    return host_ ? host_->address.port : 0;
}

void EnetGroupRelay::JoinGroup(ENetPeer* link, int group) {
    const std::uint8_t g = static_cast<std::uint8_t>(group);
    enet_peer_send(link, 0, enet_packet_create(&g, 1, ENET_PACKET_FLAG_RELIABLE));
}

}  // namespace tharnvale_bench
