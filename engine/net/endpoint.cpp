/*
 * Splits the text at its last colon and accepts it only when the host is 1 to 253 bytes without a
 * colon and the rest is wholly a decimal port.
 */
#include "engine/net/endpoint.h"

#include <charconv>

namespace engine::net {

std::optional<Endpoint> ParseEndpoint(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return std::nullopt;
    const std::string_view host = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos || host.size() > 253) return std::nullopt;
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The end check refuses trailing characters: "80x" parses as 80 but stops before the x.
    if (ec != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535)
        return std::nullopt;
    return Endpoint{std::string(host), static_cast<std::uint16_t>(port)};
}

}  // namespace engine::net
