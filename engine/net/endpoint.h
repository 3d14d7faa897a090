#pragma once
// A server's address as the command line gives it: "HOST:PORT", the port 1 to 65535
// ("[::1]:PORT" is not taken: ENet here speaks IPv4).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
    std::string Text() const { return host + ":" + std::to_string(port); }
};

std::optional<Endpoint> ParseEndpoint(std::string_view text);

}  // namespace engine::net
