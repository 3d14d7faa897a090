#pragma once
// One message of the wire protocol (protocol.h) and its MessagePack form. Decode checks the
// whole packet against the limits and the kind's row of the table before it hands anything
// back, so what a receiver gets is well formed; what it means is the receiver's to check.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/net/protocol.h"

namespace engine::net {

struct Message {
    MessageKind kind = MessageKind::Refused;
    std::uint64_t request = 0;                       // 0 for a push
    nlohmann::json body = nlohmann::json::object();  // the kind's fields

    // The field as its type gives it; the caller has it from a decoded message, or built it.
    const nlohmann::json& Field(std::string_view name) const;
    std::string Text(std::string_view name) const;
    std::uint64_t Uint(std::string_view name) const;
};

std::string Encode(const Message& message);

// Nullopt with *error (one line: what is wrong and where) when the bytes are not exactly one
// well-formed message.
std::optional<Message> Decode(std::string_view bytes, std::string* error);

}  // namespace engine::net
