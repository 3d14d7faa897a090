#pragma once
// A message read in place: each field points into the bytes it came in, and nothing is built
// or allocated for it, for a relay that only checks a few fields and passes the rest on as
// they came. `DecodeInPlace` checks exactly what Decode (message.h) checks, with the same
// verdict on every input (the fuzz target holds the two to it): the limits, the kind's row
// of the table, every field's type, UTF-8, finite floats, a map's keys once, depth and size.
// The view is valid while the bytes are.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/message.h"
#include "engine/net/protocol.h"

namespace engine::net {

// The most fields any kind of the table has (protocol.h checks none has more).
inline constexpr std::size_t kMaxKindFields = 12;

struct FieldView {
    bool present = false;
    std::uint64_t uint = 0;  // a Uint field's value
    bool boolean = false;    // a Bool field's value
    // A Text field's text; any other type's MessagePack bytes, as they came.
    std::string_view bytes;
};

struct MessageView {
    const KindSpec* shape = nullptr;
    MessageKind kind = MessageKind::Refused;
    std::uint64_t request = 0;
    std::array<FieldView, kMaxKindFields> fields{};  // in the order of the kind's row

    // Absent (or not of the kind's row) gives the empty FieldView.
    const FieldView& Field(std::string_view name) const;
    bool Has(std::string_view name) const { return Field(name).present; }
    std::uint64_t Uint(std::string_view name) const { return Field(name).uint; }
    bool Bool(std::string_view name, bool absent) const {
        const FieldView& f = Field(name);
        return f.present ? f.boolean : absent;
    }
    std::string_view Text(std::string_view name) const { return Field(name).bytes; }
    // The field's MessagePack bytes; empty when absent.
    std::string_view Raw(std::string_view name) const { return Field(name).bytes; }
};

// The kind a packet names, read from its first bytes alone (nothing else is checked);
// nullopt when it names none of the table's.
std::optional<MessageKind> PeekKind(std::string_view bytes);

// False with *error (one line) when the bytes are not exactly one well-formed message.
bool DecodeInPlace(std::string_view bytes, MessageView* out, std::string* error);

// The same message built whole, its Value fields raw where `keepRaw` names them, as Decode
// with that `keepRaw` gives it.
Message ToMessage(const MessageView& view, KeepRaw keepRaw = nullptr);

// A raw array of [id, value] pairs (a stream's records, each its object's number first),
// written into `out` (cleared first) with only the pairs whose id `keep` accepts: the same
// bytes when it keeps them all. False when the bytes are not such an array.
struct RecordCounts {
    std::size_t kept = 0, dropped = 0;
};
bool KeepRecordsInPlace(std::string_view records, const std::function<bool(std::uint64_t id)>& keep,
                        std::string* out, RecordCounts* counts);

// The unsigned integers of a Uints field's bytes (a checked array), one at a time.
class UintsReader {
public:
    explicit UintsReader(std::string_view bytes);
    bool Next(std::uint64_t* value);

private:
    std::string_view rest_;
    std::uint32_t left_ = 0;
};

}  // namespace engine::net
