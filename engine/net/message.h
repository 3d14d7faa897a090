#pragma once
// One message of the wire protocol (protocol.h) and its MessagePack form. Decode checks the
// whole packet against the limits and the kind's row of the table before it hands anything
// back, so what a receiver gets is well formed; what it means is the receiver's to check.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/protocol.h"

namespace engine::net {

// A field of type Value kept as the MessagePack bytes it came in, checked as its type asks:
// a server passes an event's data on to its receivers without reading it into JSON values
// and writing them out again for each.
struct RawField {
    std::string name;
    std::string bytes;
};

struct Message {
    MessageKind kind = MessageKind::Refused;
    std::uint64_t request = 0;                       // 0 for a push
    nlohmann::json body = nlohmann::json::object();  // the kind's fields
    std::vector<RawField> raw = {};                  // further fields, none of them also in `body`

    // The field as its type gives it; the caller has it from a decoded message, or built it.
    const nlohmann::json& Field(std::string_view name) const;
    std::string Text(std::string_view name) const;
    std::uint64_t Uint(std::string_view name) const;
    // Null when the field is not among the raw ones.
    const std::string* Raw(std::string_view name) const;
    // In `body` or among the raw fields.
    bool Has(std::string_view name) const;
};

std::string Encode(const Message& message);

// A message written straight into its MessagePack form, field by field, with no Message or
// JSON values on the way: what a relay sends many times a second. Exactly `fields` fields
// are written (the map's length comes first); the bytes are a message Decode reads as the
// one Encode would write from the same fields.
class MessageWriter {
public:
    MessageWriter(MessageKind kind, std::uint64_t request, std::size_t fields,
                  std::size_t rawBytes = 0);
    // Into `out`, cleared first: a relay keeps one buffer, and its memory, across messages.
    MessageWriter(std::string& out, MessageKind kind, std::uint64_t request, std::size_t fields);
    MessageWriter(const MessageWriter&) = delete;
    MessageWriter& operator=(const MessageWriter&) = delete;
    MessageWriter& Uint(std::string_view name, std::uint64_t value);
    MessageWriter& Text(std::string_view name, std::string_view value);
    // `bytes`: one value already in MessagePack form (a RawField's).
    MessageWriter& Raw(std::string_view name, std::string_view bytes);
    std::string Finish() && { return std::move(*bytes_); }

private:
    void Start(MessageKind kind, std::uint64_t request, std::size_t fields);
    void Name(std::string_view name);
    std::string own_;
    std::string* bytes_ = &own_;
};

// Which fields of type Value a receiver keeps raw (Message::raw) rather than in `body`.
using KeepRaw = bool (*)(MessageKind kind, std::string_view field);

// Nullopt with *error (one line: what is wrong and where) when the bytes are not exactly one
// well-formed message. A field `keepRaw` names is checked as thoroughly as any other.
std::optional<Message> Decode(std::string_view bytes, std::string* error,
                              KeepRaw keepRaw = nullptr);

// Strict UTF-8, as the decoder checks every text: no overlong forms, no surrogates, nothing
// past U+10FFFF.
bool IsUtf8Text(std::string_view text);

// A field of `type` read from its MessagePack bytes into the value Decode would give it;
// null when the bytes are not one well-formed such field.
nlohmann::json DecodeFieldValue(FieldType type, std::string_view bytes);

// One value of type Value in its MessagePack form, and back (nullopt when the bytes are not
// one well-formed value).
std::string EncodeValue(const nlohmann::json& value);
std::optional<nlohmann::json> DecodeValue(std::string_view bytes);

// A raw array of [id, value] pairs (a stream's records, each its object's number first):
// the pairs whose id `keep` accepts, raw again (the same bytes when it keeps them all).
// Nullopt when the bytes are not such an array.
struct KeptRecords {
    std::string bytes;
    std::size_t kept = 0, dropped = 0;
};
std::optional<KeptRecords> KeepRawRecords(std::string_view bytes,
                                          const std::function<bool(std::uint64_t id)>& keep);

}  // namespace engine::net
