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
// What may be lost (a room's stream records, its unreliable events) goes on a third,
// sequenced: a late packet there is dropped rather than delivered out of order.
inline constexpr std::uint8_t kRequestChannel = 0;
inline constexpr std::uint8_t kPushChannel = 1;
inline constexpr std::uint8_t kStreamChannel = 2;
inline constexpr std::size_t kChannelCount = 3;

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
    DbChanged = 17,        // server -> client push, to a client with a listening session:
                           //   a commit; `paths` names what it changed (the client re-reads
                           //   only listeners on them), absent when not known (re-read all)
    DbRoomTicket = 18,     // session, account, character -> DbReply with value = the ticket
    DbFeedLost = 19,       // server -> client push: the store's feed of changes was cut
                           //   (error, detail); listeners attached before it end
    DbListen = 20,         // session, on: whether the session's client listens -> DbReply

    // The rooms. A client signs in with a ticket the database service signed (its nickname
    // is the ticket's character), then hears the lobby and may be in one room at a time,
    // as one of its actors. A request numbered 0 gets no answer; a refused one still counts.
    RoomSignIn = 30,         // ticket -> RoomReply with value = {nickname, account}
    RoomCreate = 31,         // name, maxPlayers, open, visible, custom -> RoomJoined with the
                             //   request's number (a refusal: RoomReply with its error)
    RoomJoin = 32,           // name -> RoomJoined, as RoomCreate
    RoomJoinRandom = 33,     // -> RoomJoined, as RoomCreate
    RoomLeave = 34,          // -> RoomReply, then the whole lobby
    RoomSetProperties = 35,  // open, visible, custom (each optional; master only) -> RoomReply
    RoomCreateObject = 36,   // template, pose, data -> RoomObjectCreated with the request's
                             //   number to its maker
    RoomDestroyObject = 37,  // object (its owner only) -> RoomReply
    RoomGrantObject = 38,    // object, actor (its owner only): the actor owns it -> RoomReply
    RoomSendObject = 39,     // object, to, actor, name, args, reliable (see ObjectTarget)
    RoomSendStream = 40,     // records = [[object, record], ...] of the sender's own objects
    RoomRaiseEvent = 41,     // code, data, to, actors, reliable, cache (see EventTarget)

    RoomReply = 50,              // error (a RoomError, 0 for success), detail, value
    RoomLobby = 51,              // rooms = [{name, players, maxPlayers, open, visible}], whole,
                                 //   removed = [names] (a change list only)
    RoomJoined = 52,             // room = the whole room (see room_service.h)
    RoomActorEntered = 53,       // actor, nickname
    RoomActorLeft = 54,          // actor, master
    RoomPropertiesChanged = 55,  // sender, open, visible, custom (the whole set)
    RoomObjectCreated = 56,      // object, template, owner, pose, data
    RoomObjectDestroyed = 57,    // object
    RoomObjectOwner = 58,        // sender, object, owner
    RoomObjectMessage = 59,      // sender, object, name, args
    RoomStreamRecords = 60,      // sender, records
    RoomEvent = 61,              // sender, code, data
};

// RoomSendObject's `to`: the owner of an object speaks to the others or to one actor;
// anyone may speak to the owner.
enum class ObjectTarget : std::uint8_t { Others = 0, Actor = 1, Owner = 2 };
// RoomRaiseEvent's `to`.
enum class EventTarget : std::uint8_t { Others = 0, All = 1, Master = 2, Listed = 3 };

enum class FieldType : std::uint8_t {
    Uint,    // 0 to 2^64-1
    Text,    // UTF-8 bytes, at most kMaxTextBytes
    Tree,    // a tree value, nil meaning absent
    Writes,  // an array of [path text, tree value] pairs
    Bool,    // true or false
    Value,   // any data: nil, booleans, integers, finite floats, text, arrays, maps of text keys
    Uints,   // an array of unsigned integers
    Texts,   // an array of texts, each as Text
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
inline constexpr FieldSpec kChanged[] = {{"paths", FieldType::Texts, false}};
inline constexpr FieldSpec kListen[] = {{"session", FieldType::Uint}, {"on", FieldType::Bool}};
inline constexpr FieldSpec kRoomTicket[] = {
    {"session", FieldType::Uint}, {"account", FieldType::Text}, {"character", FieldType::Text}};

inline constexpr FieldSpec kRoomSignIn[] = {{"ticket", FieldType::Text}};
inline constexpr FieldSpec kRoomCreate[] = {{"name", FieldType::Text},
                                            {"maxPlayers", FieldType::Uint, false},
                                            {"open", FieldType::Bool, false},
                                            {"visible", FieldType::Bool, false},
                                            {"custom", FieldType::Value, false}};
inline constexpr FieldSpec kRoomName[] = {{"name", FieldType::Text}};
inline constexpr FieldSpec kRoomSetProperties[] = {{"open", FieldType::Bool, false},
                                                   {"visible", FieldType::Bool, false},
                                                   {"custom", FieldType::Value, false}};
inline constexpr FieldSpec kRoomCreateObject[] = {
    {"template", FieldType::Text}, {"pose", FieldType::Value}, {"data", FieldType::Value, false}};
inline constexpr FieldSpec kRoomObject[] = {{"object", FieldType::Uint}};
inline constexpr FieldSpec kRoomGrantObject[] = {{"object", FieldType::Uint},
                                                 {"actor", FieldType::Uint}};
inline constexpr FieldSpec kRoomSendObject[] = {
    {"object", FieldType::Uint},       {"to", FieldType::Uint},
    {"actor", FieldType::Uint, false}, {"name", FieldType::Text},
    {"args", FieldType::Value, false}, {"reliable", FieldType::Bool, false}};
inline constexpr FieldSpec kRoomSendStream[] = {{"records", FieldType::Value}};
inline constexpr FieldSpec kRoomRaiseEvent[] = {{"code", FieldType::Uint},
                                                {"data", FieldType::Value, false},
                                                {"to", FieldType::Uint},
                                                {"actors", FieldType::Uints, false},
                                                {"reliable", FieldType::Bool, false},
                                                {"cache", FieldType::Bool, false}};
inline constexpr FieldSpec kRoomReply[] = {{"error", FieldType::Uint},
                                           {"detail", FieldType::Text, false},
                                           {"value", FieldType::Value, false}};
inline constexpr FieldSpec kRoomLobby[] = {
    {"rooms", FieldType::Value}, {"whole", FieldType::Bool}, {"removed", FieldType::Value, false}};
inline constexpr FieldSpec kRoomJoined[] = {{"room", FieldType::Value}};
inline constexpr FieldSpec kRoomActorEntered[] = {{"actor", FieldType::Uint},
                                                  {"nickname", FieldType::Text}};
inline constexpr FieldSpec kRoomActorLeft[] = {{"actor", FieldType::Uint},
                                               {"master", FieldType::Uint}};
inline constexpr FieldSpec kRoomPropertiesChanged[] = {{"sender", FieldType::Uint},
                                                       {"open", FieldType::Bool},
                                                       {"visible", FieldType::Bool},
                                                       {"custom", FieldType::Value}};
inline constexpr FieldSpec kRoomObjectCreated[] = {{"object", FieldType::Uint},
                                                   {"template", FieldType::Text},
                                                   {"owner", FieldType::Uint},
                                                   {"pose", FieldType::Value},
                                                   {"data", FieldType::Value, false}};
inline constexpr FieldSpec kRoomObjectOwner[] = {
    {"sender", FieldType::Uint}, {"object", FieldType::Uint}, {"owner", FieldType::Uint}};
inline constexpr FieldSpec kRoomObjectMessage[] = {{"sender", FieldType::Uint},
                                                   {"object", FieldType::Uint},
                                                   {"name", FieldType::Text},
                                                   {"args", FieldType::Value, false}};
inline constexpr FieldSpec kRoomStreamRecords[] = {{"sender", FieldType::Uint},
                                                   {"records", FieldType::Value}};
inline constexpr FieldSpec kRoomEvent[] = {
    {"sender", FieldType::Uint}, {"code", FieldType::Uint}, {"data", FieldType::Value, false}};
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
    {MessageKind::DbChanged, "DbChanged", fields::kChanged},
    {MessageKind::DbRoomTicket, "DbRoomTicket", fields::kRoomTicket},
    {MessageKind::DbFeedLost, "DbFeedLost", fields::kRefused},
    {MessageKind::DbListen, "DbListen", fields::kListen},
    {MessageKind::RoomSignIn, "RoomSignIn", fields::kRoomSignIn},
    {MessageKind::RoomCreate, "RoomCreate", fields::kRoomCreate},
    {MessageKind::RoomJoin, "RoomJoin", fields::kRoomName},
    {MessageKind::RoomJoinRandom, "RoomJoinRandom", {}},
    {MessageKind::RoomLeave, "RoomLeave", {}},
    {MessageKind::RoomSetProperties, "RoomSetProperties", fields::kRoomSetProperties},
    {MessageKind::RoomCreateObject, "RoomCreateObject", fields::kRoomCreateObject},
    {MessageKind::RoomDestroyObject, "RoomDestroyObject", fields::kRoomObject},
    {MessageKind::RoomGrantObject, "RoomGrantObject", fields::kRoomGrantObject},
    {MessageKind::RoomSendObject, "RoomSendObject", fields::kRoomSendObject},
    {MessageKind::RoomSendStream, "RoomSendStream", fields::kRoomSendStream},
    {MessageKind::RoomRaiseEvent, "RoomRaiseEvent", fields::kRoomRaiseEvent},
    {MessageKind::RoomReply, "RoomReply", fields::kRoomReply},
    {MessageKind::RoomLobby, "RoomLobby", fields::kRoomLobby},
    {MessageKind::RoomJoined, "RoomJoined", fields::kRoomJoined},
    {MessageKind::RoomActorEntered, "RoomActorEntered", fields::kRoomActorEntered},
    {MessageKind::RoomActorLeft, "RoomActorLeft", fields::kRoomActorLeft},
    {MessageKind::RoomPropertiesChanged, "RoomPropertiesChanged", fields::kRoomPropertiesChanged},
    {MessageKind::RoomObjectCreated, "RoomObjectCreated", fields::kRoomObjectCreated},
    {MessageKind::RoomObjectDestroyed, "RoomObjectDestroyed", fields::kRoomObject},
    {MessageKind::RoomObjectOwner, "RoomObjectOwner", fields::kRoomObjectOwner},
    {MessageKind::RoomObjectMessage, "RoomObjectMessage", fields::kRoomObjectMessage},
    {MessageKind::RoomStreamRecords, "RoomStreamRecords", fields::kRoomStreamRecords},
    {MessageKind::RoomEvent, "RoomEvent", fields::kRoomEvent},
};

// Null for a number that names no kind.
inline const KindSpec* FindKind(std::uint64_t number) {
    for (const KindSpec& entry : kKinds)
        if (static_cast<std::uint64_t>(entry.kind) == number) return &entry;
    return nullptr;
}

}  // namespace engine::net
