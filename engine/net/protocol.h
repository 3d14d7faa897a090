#pragma once
// The one table of what crosses the wire between the game and its servers.
//
// After the handshake (secure_channel.h) every packet carries one message, sealed: a
// MessagePack array [kind, request, body]. `kind` is a MessageKind below; `request` is the
// number a client gave its request (its answer carries the same number; 0 for a push);
// `body` is a map whose fields are exactly those the kind's row names, each of the type
// named there. A tree value maps one to one: a map of text keys is an inner node, text,
// integers, floats and booleans are leaves, nil is "absent".
//
// Limits, checked before anything else reads the message: a packet is at most
// kMaxPacketBytes, a text or byte string at most kMaxTextBytes, an array or map at most
// kMaxElements entries, nesting at most kMaxDepth levels (the envelope included), every
// float finite. A packet that breaks them, or any row of the table, is malformed: the
// decoder refuses it whole and the receiver drops its sender.

#include <cstdint>
#include <span>
#include <string_view>

namespace engine::net {

inline constexpr std::size_t kMaxPacketBytes = 256 * 1024;
inline constexpr std::size_t kMaxTextBytes = 4 * 1024;
inline constexpr std::size_t kMaxElements = 4096;
inline constexpr std::size_t kMaxDepth = 32;

// The ENet channels: requests and their answers travel reliably and in order on one, and
// the pushes of the server on the other, so a burst of pushes never holds up an answer.
inline constexpr std::uint8_t kRequestChannel = 0;
inline constexpr std::uint8_t kPushChannel = 1;
inline constexpr std::size_t kChannelCount = 2;

enum class MessageKind : std::uint8_t {
    Refused = 1,  // server -> client: a request was well formed but refused (error, detail)

    // The tree database.
    DbOpenSession = 10,    // -> DbReply with session
    DbCloseSession = 11,   // session
    DbProve = 12,          // session, identity, id, secret -> DbReply
    DbGet = 13,            // session, path -> DbReply with value
    DbUpdate = 14,         // session, writes -> DbReply
    DbCompareAndSet = 15,  // session, path, expected, value -> DbReply with the value stored;
                           //   when `expected` no longer holds: Aborted with `current`
    DbReply = 16,          // error (a DbError, 0 for success), detail, value, current, session
    DbChanged = 17,        // server -> client push: something was committed; re-read
    DbFeedLost = 19,       // server -> client push: the store's feed of changes was cut
                           //   (error, detail); listeners attached before it end
};

enum class FieldType : std::uint8_t {
    Uint,    // 0 to 2^64-1
    Text,    // UTF-8 bytes, at most kMaxTextBytes
    Tree,    // a tree value, nil meaning absent
    Writes,  // an array of [path text, tree value] pairs
};

struct FieldSpec {
    std::string_view name;
    FieldType type;
    bool required = true;
};

struct KindSpec {
    MessageKind kind;
    std::string_view name;
    std::span<const FieldSpec> fields;
};

namespace fields {
inline constexpr FieldSpec kRefused[] = {{"error", FieldType::Uint}, {"detail", FieldType::Text}};
inline constexpr FieldSpec kSession[] = {{"session", FieldType::Uint}};
inline constexpr FieldSpec kProve[] = {{"session", FieldType::Uint},
                                       {"identity", FieldType::Text},
                                       {"id", FieldType::Text},
                                       {"secret", FieldType::Text}};
inline constexpr FieldSpec kGet[] = {{"session", FieldType::Uint}, {"path", FieldType::Text}};
inline constexpr FieldSpec kUpdate[] = {{"session", FieldType::Uint},
                                        {"writes", FieldType::Writes}};
inline constexpr FieldSpec kCompareAndSet[] = {{"session", FieldType::Uint},
                                               {"path", FieldType::Text},
                                               {"expected", FieldType::Tree},
                                               {"value", FieldType::Tree}};
inline constexpr FieldSpec kReply[] = {{"error", FieldType::Uint},
                                       {"detail", FieldType::Text, false},
                                       {"value", FieldType::Tree, false},
                                       {"current", FieldType::Tree, false},
                                       {"session", FieldType::Uint, false}};
}  // namespace fields

inline constexpr KindSpec kKinds[] = {
    {MessageKind::Refused, "Refused", fields::kRefused},
    {MessageKind::DbOpenSession, "DbOpenSession", {}},
    {MessageKind::DbCloseSession, "DbCloseSession", fields::kSession},
    {MessageKind::DbProve, "DbProve", fields::kProve},
    {MessageKind::DbGet, "DbGet", fields::kGet},
    {MessageKind::DbUpdate, "DbUpdate", fields::kUpdate},
    {MessageKind::DbCompareAndSet, "DbCompareAndSet", fields::kCompareAndSet},
    {MessageKind::DbReply, "DbReply", fields::kReply},
    {MessageKind::DbChanged, "DbChanged", {}},
    {MessageKind::DbFeedLost, "DbFeedLost", fields::kRefused},
};

// Null for a number that names no kind.
inline const KindSpec* FindKind(std::uint64_t number) {
    for (const KindSpec& entry : kKinds)
        if (static_cast<std::uint64_t>(entry.kind) == number) return &entry;
    return nullptr;
}

}  // namespace engine::net
