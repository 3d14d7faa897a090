#pragma once
// What the ENet ends share: the library started once per process, host names resolved,
// and the rate-limited log of dropped peers. Only engine/net includes this.

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace engine::net {

void StartEnet();

// Nullopt when the host name does not resolve.
std::optional<ENetAddress> ResolveAddress(const std::string& host, std::uint16_t port);
std::string AddressText(const ENetAddress& address);

// At most kLines lines in each window; the lines held back are counted in the next one.
class RateLimitedLog {
public:
    static constexpr int kLines = 5;
    static constexpr std::chrono::seconds kWindow{1};
    void Warning(const std::string& text);

private:
    std::mutex mutex_;
    std::chrono::steady_clock::time_point windowStart_{};
    int written_ = 0;
    int heldBack_ = 0;
};

// A token bucket: Take() is false once more than `burst` were taken faster than `rate`.
class TokenBucket {
public:
    TokenBucket(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}
    bool Take();

private:
    double rate_, burst_, tokens_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace engine::net
