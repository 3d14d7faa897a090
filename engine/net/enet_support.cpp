/*
 * Starts ENet on first use, turns host names into addresses and addresses into text, and limits
 * work by time. Resolving starts the library itself, so it can be the first ENet call made. The
 * log counts lines per window under a lock; the token bucket has no lock, so calls on one bucket
 * must not overlap.
 */
#include "engine/net/enet_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine::net {

void StartEnet() {
    static const bool started = [] {
        if (enet_initialize() != 0) {
            std::fprintf(stderr, "tharnvale: ENet could not start\n");
            std::abort();
        }
        std::atexit(enet_deinitialize);
        return true;
    }();
    (void)started;
}

std::optional<ENetAddress> ResolveAddress(const std::string& host, std::uint16_t port) {
    StartEnet();
    ENetAddress address{};
    address.port = port;
    if (host.empty() || host == "0.0.0.0") {
        address.host = ENET_HOST_ANY;
        return address;
    }
    if (enet_address_set_host_ip(&address, host.c_str()) == 0) return address;
    if (enet_address_set_host(&address, host.c_str()) == 0) return address;
    return std::nullopt;
}

std::string AddressText(const ENetAddress& address) {
    char ip[64] = {};
    if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) std::snprintf(ip, sizeof ip, "?");
    return std::string(ip) + ":" + std::to_string(address.port);
}

void RateLimitedLog::Warning(const std::string& text) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (now - windowStart_ >= kWindow) {
        // The held-back count is written by the first warning after the window ends, not by a
        // timer.
        if (heldBack_ > 0)
            Log::Warning("Network: " + std::to_string(heldBack_) +
                         " more dropped peers not logged");
        windowStart_ = now;
        written_ = 0;
        heldBack_ = 0;
    }
    if (written_ < kLines) {
        ++written_;
        Log::Warning(text);
    } else {
        ++heldBack_;
    }
}

bool TokenBucket::Take() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    // With rate 2 and burst 5, an empty bucket holds 1 token after half a second and 5, not 20,
    // after ten.
    tokens_ = std::min(burst_, tokens_ + seconds * rate_);
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

}  // namespace engine::net
