/*
 * Turns messages into MessagePack arrays of kind, request number and body map, and reads them back
 * under strict limits. Reading unpacks the whole input first, then a Reader walks the objects,
 * checks them against the field specifications of the kind and builds JSON. A field the caller
 * asks to keep raw is checked as well but stored as bytes, which encoding later copies in as they
 * are. Writing takes either a finished message or a writer that appends fields one by one and must
 * be told their number beforehand.
 */
#include "engine/net/message.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <msgpack.hpp>
#include <vector>

namespace engine::net {
namespace {

using Json = nlohmann::json;

// Field returns a reference, so an absent field needs a null that outlives the call.
const Json& NullJson() {
    static const Json null;
    return null;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. The JSON library
// refuses to write anything else, and a value that cannot be written must not get in.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // Each continuation byte adds six bits: e2 82 ac starts at 2, becomes 0x82 and ends as
        // 0x20ac. Text that ends inside a sequence is refused.
        for (std::size_t k = 1; k <= extra; ++k) {
            if (i + k >= s.size()) return false;
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            code = (code << 6) | (d & 0x3f);
        }
        // Indexed by the number of continuation bytes, this is the least code that needs so many.
        // The pair c0 80 decodes to 0, below 0x80, so it is refused as overlong.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// Where in a message a reader is: made into text only when something there is wrong, so
// that a well-formed message costs no text at all.
struct Where {
    enum class Step { Field, Key, Index, Suffix };
    // Points at the Where of the enclosing step, often a temporary in the same call expression,
    // and the name is a view too. A Where must therefore not be kept after the read that uses it.
    const Where* parent = nullptr;
    std::string_view name;  // the field's, the map key's or the suffix
    std::size_t index = 0;
    Step step = Step::Field;

    Where Key(std::string_view key) const { return {this, key, 0, Step::Key}; }
    Where Index(std::size_t i) const { return {this, {}, i, Step::Index}; }
    Where Suffix(std::string_view what) const { return {this, what, 0, Step::Suffix}; }
    // The parent's text comes first, so key "a" and then index 2 under the field "value" give
    // "value/a[2]".
    std::string Text() const {
        const std::string head = parent ? parent->Text() : std::string();
        switch (step) {
            case Step::Key:
                return head + "/" + std::string(name);
            case Step::Index:
                return head + "[" + std::to_string(index) + "]";
            case Step::Suffix:
                return head + " " + std::string(name);
            case Step::Field:
                break;
        }
        return std::string(name);
    }
};

// Checks unpacked objects and converts them to JSON. When a method returns false, *error says
// where and why, and the output may hold a half-built value that the caller must discard.
struct Reader {
    std::string* error;

    bool Fail(const Where& where, std::string_view what) {
        *error = where.Text() + std::string(what);
        return false;
    }

    // `out` may be null: the text is checked and not kept (so for the readers below).
    bool ReadText(const msgpack::object& o, std::string* out, const Where& where) {
        if (o.type != msgpack::type::STR) return Fail(where, ": not text");
        const std::string_view text(o.via.str.ptr, o.via.str.size);
        if (text.size() > kMaxTextBytes) return Fail(where, ": text too long");
        if (!IsUtf8(text)) return Fail(where, ": text not UTF-8");
        if (out) *out = std::string(text);
        return true;
    }

    // A map of text keys, each key once and each value read by `readChild`, within the
    // depth and size limits.
    template <class ReadChild>
    bool ReadMap(const msgpack::object& o, Json* out, std::size_t depth, const Where& where,
                 ReadChild readChild) {
        // Only containers are measured: one at exactly kMaxDepth is taken, and a map or array
        // inside it, read one deeper, is refused.
        if (depth > kMaxDepth) return Fail(where, ": nested too deep");
        if (o.via.map.size > kMaxElements) return Fail(where, ": map too large");
        // With no output there is no object in which to look up earlier keys. They are gathered as
        // views into the unpacked data and sorted, which puts equal keys side by side, so a repeat
        // is found without copying any text.
        if (!out) {
            std::vector<std::string_view> keys;
            keys.reserve(o.via.map.size);
            for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                const msgpack::object_kv& kv = o.via.map.ptr[i];
                if (!ReadText(kv.key, nullptr, where.Suffix("key"))) return false;
                const std::string_view key(kv.key.via.str.ptr, kv.key.via.str.size);
                if (!readChild(kv.val, nullptr, depth + 1, where.Key(key))) return false;
                keys.push_back(key);
            }
            std::sort(keys.begin(), keys.end());
            if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
                return Fail(where, ": key twice");
            return true;
        }
        *out = Json::object();
        for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
            const msgpack::object_kv& kv = o.via.map.ptr[i];
            std::string key;
            if (!ReadText(kv.key, &key, where.Suffix("key"))) return false;
            // Checked before the assignment below, which would silently replace the first value.
            if (out->contains(key)) return Fail(where, ": key twice");
            Json child;
            if (!readChild(kv.val, &child, depth + 1, where.Key(key))) return false;
            (*out)[key] = std::move(child);
        }
        return true;
    }

    // A tree value; `top` allows nil (absent) only for the value as a whole.
    bool ReadTree(const msgpack::object& o, Json* out, std::size_t depth, bool top,
                  const Where& where) {
        switch (o.type) {
            case msgpack::type::NIL:
                // The map case below passes `top` as false for its children, so nil is refused at
                // any level under the root.
                if (!top) return Fail(where, ": nil inside a tree value");
                if (out) *out = nullptr;
                return true;
            case msgpack::type::BOOLEAN:
                if (out) *out = o.via.boolean;
                return true;
            case msgpack::type::POSITIVE_INTEGER:
                if (out) *out = o.via.u64;
                return true;
            case msgpack::type::NEGATIVE_INTEGER:
                if (out) *out = o.via.i64;
                return true;
            case msgpack::type::FLOAT32:
            case msgpack::type::FLOAT64:
                // JSON has no number for NaN or infinity. The unpacker stores both float widths in
                // f64, so one test serves both.
                if (!std::isfinite(o.via.f64)) return Fail(where, ": float not finite");
                if (out) *out = o.via.f64;
                return true;
            case msgpack::type::STR: {
                if (!out) return ReadText(o, nullptr, where);
                std::string text;
                if (!ReadText(o, &text, where)) return false;
                *out = std::move(text);
                return true;
            }
            case msgpack::type::MAP:
                return ReadMap(o, out, depth, where,
                               [this](const msgpack::object& v, Json* child, std::size_t d,
                                      const Where& w) { return ReadTree(v, child, d, false, w); });
            // Arrays end here, as do binary and extension values. ReadValue handles arrays itself
            // before it turns to this method.
            default:
                return Fail(where, ": not a tree value");
        }
    }

    // Any data; unlike a tree value it may hold arrays and nil anywhere.
    bool ReadValue(const msgpack::object& o, Json* out, std::size_t depth, const Where& where) {
        switch (o.type) {
            case msgpack::type::NIL:
                if (out) *out = nullptr;
                return true;
            case msgpack::type::ARRAY: {
                if (depth > kMaxDepth) return Fail(where, ": nested too deep");
                if (o.via.array.size > kMaxElements) return Fail(where, ": array too large");
                if (out) *out = Json::array();
                for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
                    Json child;
                    // The child's output is null whenever this one is, so a read that only checks
                    // builds no JSON content at any level.
                    if (!ReadValue(o.via.array.ptr[i], out ? &child : nullptr, depth + 1,
                                   where.Index(i)))
                        return false;
                    if (out) out->push_back(std::move(child));
                }
                return true;
            }
            case msgpack::type::MAP:
                return ReadMap(o, out, depth, where,
                               [this](const msgpack::object& v, Json* child, std::size_t d,
                                      const Where& w) { return ReadValue(v, child, d, w); });
            default:
                // Nil, arrays and maps were handled above, so what reaches the tree reader from
                // here is a scalar, a text or a type it refuses.
                return ReadTree(o, out, depth, true, where);
        }
    }

    bool ReadWrites(const msgpack::object& o, Json* out, std::size_t depth, const Where& where) {
        if (o.type != msgpack::type::ARRAY) return Fail(where, ": not an array");
        if (o.via.array.size > kMaxElements) return Fail(where, ": too many writes");
        *out = Json::array();
        for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
            const msgpack::object& pair = o.via.array.ptr[i];
            const Where at = where.Index(i);
            if (pair.type != msgpack::type::ARRAY || pair.via.array.size != 2)
                return Fail(at, ": not a [path, value] pair");
            std::string path;
            Json value;
            if (!ReadText(pair.via.array.ptr[0], &path, at.Suffix("path"))) return false;
            // The value lies two containers further down, in the list and in its pair, hence depth
            // + 2. With `top` true a pair may carry nil as its whole value, but not a map with nil
            // inside.
            if (!ReadTree(pair.via.array.ptr[1], &value, depth + 2, true, at)) return false;
            out->push_back(Json::array({std::move(path), std::move(value)}));
        }
        return true;
    }

    // Picks the reader by the type in the specification. Several cases write through `out` without
    // a test, so here it must not be null, unlike in the map, tree and value readers.
    bool ReadField(const FieldSpec& shape, const msgpack::object& o, Json* out, std::size_t depth) {
        const Where where{nullptr, shape.name};
        switch (shape.type) {
            case FieldType::Uint:
                if (o.type != msgpack::type::POSITIVE_INTEGER)
                    return Fail(where, ": not an unsigned integer");
                *out = o.via.u64;
                return true;
            case FieldType::Text: {
                std::string text;
                if (!ReadText(o, &text, where)) return false;
                *out = std::move(text);
                return true;
            }
            case FieldType::Tree:
                return ReadTree(o, out, depth, true, where);
            case FieldType::Writes:
                return ReadWrites(o, out, depth, where);
            case FieldType::Bool:
                if (o.type != msgpack::type::BOOLEAN) return Fail(where, ": not a boolean");
                *out = o.via.boolean;
                return true;
            case FieldType::Value:
                return ReadValue(o, out, depth, where);
            case FieldType::Uints:
                if (o.type != msgpack::type::ARRAY) return Fail(where, ": not an array");
                if (o.via.array.size > kMaxElements) return Fail(where, ": array too large");
                *out = Json::array();
                for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
                    if (o.via.array.ptr[i].type != msgpack::type::POSITIVE_INTEGER)
                        return Fail(where, ": not an array of unsigned integers");
                    out->push_back(o.via.array.ptr[i].via.u64);
                }
                return true;
            case FieldType::Texts:
                if (o.type != msgpack::type::ARRAY) return Fail(where, ": not an array");
                if (o.via.array.size > kMaxElements) return Fail(where, ": array too large");
                *out = Json::array();
                for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
                    std::string text;
                    if (!ReadText(o.via.array.ptr[i], &text, where.Index(i))) return false;
                    out->push_back(std::move(text));
                }
                return true;
        }
        // Each case above returns, so this is reached only by a type value outside them.
        return Fail(where, ": unknown field type");
    }
};

// What the packer writes to: the string that is handed on, with no copy out of a buffer.
struct StringBuffer {
    std::string bytes;
    void write(const char* data, std::size_t size) { bytes.append(data, size); }
};
using Packer = msgpack::packer<StringBuffer>;
// The same onto a string someone else holds.
struct StringSink {
    std::string* bytes;
    void write(const char* data, std::size_t size) { bytes->append(data, size); }
};

template <class AnyPacker>
void PackText(AnyPacker& pk, std::string_view text) {
    // The header announces the length and the body must then supply exactly that many bytes;
    // otherwise whatever follows is read from the wrong place.
    pk.pack_str(static_cast<std::uint32_t>(text.size()));
    pk.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

// Recurses through arrays and objects. The limits are applied on reading, so a value nested deeper
// than kMaxDepth can be packed here but is refused when decoded.
void PackJson(Packer& pk, const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            pk.pack_nil();
            break;
        case Json::value_t::boolean:
            v.get<bool>() ? pk.pack_true() : pk.pack_false();
            break;
        case Json::value_t::number_unsigned:
            // The packer picks the shortest form for the number, so 5 takes one byte and not nine.
            pk.pack_uint64(v.get<std::uint64_t>());
            break;
        case Json::value_t::number_integer:
            pk.pack_int64(v.get<std::int64_t>());
            break;
        case Json::value_t::number_float: {
            // A value that a 32-bit float holds exactly goes as one: nothing is lost, and
            // the game's streamed floats, all 32-bit, take 5 bytes each instead of 9.
            const double d = v.get<double>();
            const float f = static_cast<float>(d);
            // 0.5 survives the trip through a float and is sent as one; 0.1 comes back changed and
            // stays a double.
            if (std::isfinite(d) && static_cast<double>(f) == d)
                pk.pack_float(f);
            else
                pk.pack_double(d);
            break;
        }
        case Json::value_t::string:
            PackText(pk, v.get_ref<const std::string&>());
            break;
        case Json::value_t::array:
            pk.pack_array(static_cast<std::uint32_t>(v.size()));
            for (const Json& e : v) PackJson(pk, e);
            break;
        case Json::value_t::object:
            pk.pack_map(static_cast<std::uint32_t>(v.size()));
            for (auto it = v.begin(); it != v.end(); ++it) {
                PackText(pk, it.key());
                PackJson(pk, it.value());
            }
            break;
        default:
            pk.pack_nil();  // binary and discarded values are never built into messages
            break;
    }
}

// The first block of the unpacker's zone for a message of `bytes`: a small message's
// objects fit in a block the allocator keeps per thread. The unpacker's default of 8 KB is
// a large request for glibc, which first merges every small freed block of the heap, on
// every packet; a message past the small block only adds blocks as the zone needs them.
std::size_t ZoneBlockFor(std::size_t bytes) {
    constexpr std::size_t kSmallBlock = 896;  // with glibc's headers, within its per-thread cache
    constexpr std::size_t kSmallMessage = 256;
    return bytes <= kSmallMessage ? kSmallBlock : MSGPACK_ZONE_CHUNK_SIZE;
}

// One whole MessagePack value filling the bytes, or nullopt with what is wrong in *error.
// The limits reach the unpacker itself, so that a declared length of four billion elements
// is refused before anything is allocated for it.
std::optional<msgpack::object_handle> UnpackWhole(std::string_view bytes, std::string* error) {
    // The order is array, map, text, binary, extension and depth. The extension limit of 0 leaves
    // no room for extension data.
    const msgpack::unpack_limit limits(kMaxElements, kMaxElements, kMaxTextBytes, kMaxTextBytes, 0,
                                       kMaxDepth);
    msgpack::object_handle handle;
    std::size_t offset = 0;
    // The depth error derives from the size error, so its handler must stand before that one to be
    // reached; the last handler takes the remaining library errors and failed allocations.
    try {
        auto zone = std::make_unique<msgpack::zone>(ZoneBlockFor(bytes.size()));
        const msgpack::object top =
            msgpack::unpack(*zone, bytes.data(), bytes.size(), offset, nullptr, nullptr, limits);
        // Arrays and maps point into the zone, so the handle takes ownership of it. Objects
        // reached through the handle are valid only while it lives.
        handle = msgpack::object_handle(top, std::move(zone));
    } catch (const msgpack::insufficient_bytes&) {
        *error = "truncated";
        return std::nullopt;
    } catch (const msgpack::depth_size_overflow&) {
        *error = "nested too deep";
        return std::nullopt;
    } catch (const msgpack::size_overflow&) {
        *error = "a text, array or map past the limits";
        return std::nullopt;
    } catch (const std::exception& e) {
        *error = std::string("not MessagePack (") + e.what() + ")";
        return std::nullopt;
    }
    // Unpacking stops after one value. The bytes 01 02 leave the offset at 1, which is reported as
    // one trailing byte.
    if (offset != bytes.size()) {
        *error = std::to_string(bytes.size() - offset) + " trailing bytes";
        return std::nullopt;
    }
    return handle;
}

}  // namespace

// An absent field, a field holding nil and a field kept raw all give null here; Has tells the
// absent one from the others. The reference to a present field points into the body.
const Json& Message::Field(std::string_view name) const {
    auto it = body.find(name);
    return it == body.end() ? NullJson() : *it;
}

// An absent field and one of another type both give an empty string.
std::string Message::Text(std::string_view name) const {
    const Json& v = Field(name);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// Only JSON's unsigned type counts: a body built by hand with a signed 5 gives 0, while decoded
// nonnegative integers are stored as unsigned.
std::uint64_t Message::Uint(std::string_view name) const {
    const Json& v = Field(name);
    return v.is_number_unsigned() ? v.get<std::uint64_t>() : 0;
}

// The pointer leads into the raw list, so it must not be used after that list changes. Null means
// that no raw field has the name, even if the body has it.
const std::string* Message::Raw(std::string_view name) const {
    for (const RawField& field : raw)
        if (field.name == name) return &field.bytes;
    return nullptr;
}

// Looks in both places a field may be kept, so Decode's checks for repeated and missing fields
// cover raw ones too.
bool Message::Has(std::string_view name) const {
    return body.contains(name) || Raw(name);
}

std::string Encode(const Message& message) {
    StringBuffer buffer;
    std::size_t rawBytes = 0;
    // Raw fields have known sizes, so they are reserved for in advance. The 64 is a starting
    // allowance for the rest, and a larger JSON body just makes the string grow.
    for (const RawField& field : message.raw) rawBytes += field.name.size() + field.bytes.size();
    buffer.bytes.reserve(64 + rawBytes);
    Packer pk(&buffer);
    pk.pack_array(3);
    pk.pack_uint8(static_cast<std::uint8_t>(message.kind));
    pk.pack_uint64(message.request);
    // A body that is no object, such as null, is sent as an empty map, because Decode insists on a
    // map.
    const Json& body = message.body.is_object() ? message.body : Json::object();
    // The count must equal the entries written by the two loops below. A name present in both body
    // and raw would be written twice, and Decode would refuse the message.
    pk.pack_map(static_cast<std::uint32_t>(body.size() + message.raw.size()));
    for (auto it = body.begin(); it != body.end(); ++it) {
        PackText(pk, it.key());
        PackJson(pk, it.value());
    }
    for (const RawField& field : message.raw) {
        PackText(pk, field.name);
        // The bytes must already be one whole MessagePack value. They go around the packer, which
        // would otherwise put a text header before them.
        buffer.write(field.bytes.data(), field.bytes.size());
    }
    // A member of a local object is not moved on return by itself; without the move the whole
    // string would be copied.
    return std::move(buffer.bytes);
}

MessageWriter::MessageWriter(MessageKind kind, std::uint64_t request, std::size_t fields,
                             std::size_t rawBytes) {
    own_.reserve(48 + rawBytes);
    Start(kind, request, fields);
}

MessageWriter::MessageWriter(std::string& out, MessageKind kind, std::uint64_t request,
                             std::size_t fields)
    : bytes_(&out) {
    // Clearing drops what the string held, so the caller's string ends up with this message alone.
    out.clear();
    Start(kind, request, fields);
}

// The map header is written before any field, so exactly `fields` entries must follow. With too
// few the message reads as truncated; with too many the surplus becomes trailing bytes, since the
// body is the last element of the array.
void MessageWriter::Start(MessageKind kind, std::uint64_t request, std::size_t fields) {
    StringSink sink{bytes_};
    msgpack::packer<StringSink> pk(&sink);
    pk.pack_array(3);
    pk.pack_uint8(static_cast<std::uint8_t>(kind));
    pk.pack_uint64(request);
    pk.pack_map(static_cast<std::uint32_t>(fields));
}

// Writes only half an entry. One value must follow at once, or the next name would be read as this
// one's value.
void MessageWriter::Name(std::string_view name) {
    StringSink sink{bytes_};
    msgpack::packer<StringSink> pk(&sink);
    PackText(pk, name);
}

MessageWriter& MessageWriter::Uint(std::string_view name, std::uint64_t value) {
    Name(name);
    StringSink sink{bytes_};
    // A packer keeps nothing between calls but its sink, so a new one each time simply continues
    // the same stream.
    msgpack::packer<StringSink>(&sink).pack_uint64(value);
    return *this;
}

MessageWriter& MessageWriter::Text(std::string_view name, std::string_view value) {
    Name(name);
    StringSink sink{bytes_};
    msgpack::packer<StringSink> pk(&sink);
    PackText(pk, value);
    return *this;
}

// `bytes` must be exactly one encoded value: it is appended unchecked, and anything else puts the
// fields after it out of step.
MessageWriter& MessageWriter::Raw(std::string_view name, std::string_view bytes) {
    Name(name);
    bytes_->append(bytes);
    return *this;
}

bool IsUtf8Text(std::string_view text) {
    return IsUtf8(text);
}

// Null means failure, but a tree or value field holding nil gives null as well, so the result
// alone does not tell the two apart.
Json DecodeFieldValue(FieldType type, std::string_view bytes) {
    std::string error;
    const std::optional<msgpack::object_handle> handle = UnpackWhole(bytes, &error);
    if (!handle) return nullptr;
    Reader reader{&error};
    Json value;
    // At the depth a field has inside a message.
    const FieldSpec shape{"value", type};
    if (!reader.ReadField(shape, handle->get(), &value, 3)) return nullptr;
    return value;
}

std::string EncodeValue(const Json& value) {
    StringBuffer buffer;
    Packer pk(&buffer);
    PackJson(pk, value);
    return std::move(buffer.bytes);
}

// Nil comes back as a filled optional holding JSON null, which keeps it distinct from nullopt for
// bad input.
std::optional<Json> DecodeValue(std::string_view bytes) {
    std::string error;
    const std::optional<msgpack::object_handle> handle = UnpackWhole(bytes, &error);
    if (!handle) return std::nullopt;
    Reader reader{&error};
    Json value;
    // At the depth a field's value has inside a message, so what a message held fits.
    if (!reader.ReadValue(handle->get(), &value, 3, Where{nullptr, "value"})) return std::nullopt;
    return value;
}

// Filters an encoded list of [id, data] records by id without turning the data into JSON. A single
// malformed record refuses the whole list, though `keep` may by then have been called for those
// before it.
std::optional<KeptRecords> KeepRawRecords(std::string_view bytes,
                                          const std::function<bool(std::uint64_t id)>& keep) {
    std::string error;
    const std::optional<msgpack::object_handle> handle = UnpackWhole(bytes, &error);
    if (!handle) return std::nullopt;
    const msgpack::object& list = handle->get();
    if (list.type != msgpack::type::ARRAY) return std::nullopt;
    // These point at objects owned by the handle above, which lives until the function returns.
    std::vector<const msgpack::object*> kept;
    KeptRecords out;
    for (std::uint32_t i = 0; i < list.via.array.size; ++i) {
        const msgpack::object& record = list.via.array.ptr[i];
        if (record.type != msgpack::type::ARRAY || record.via.array.size != 2 ||
            record.via.array.ptr[0].type != msgpack::type::POSITIVE_INTEGER)
            return std::nullopt;
        if (keep(record.via.array.ptr[0].via.u64))
            kept.push_back(&record);
        else
            ++out.dropped;
    }
    out.kept = kept.size();
    // With nothing dropped, as with an empty list, the input is handed back byte for byte. Packing
    // it again would cost time and could choose shorter forms for its numbers.
    if (out.dropped == 0) {
        out.bytes = std::string(bytes);
        return out;
    }
    StringBuffer buffer;
    Packer pk(&buffer);
    // The new header counts only the kept records: of ids 1, 2 and 3 with 2 refused, it announces
    // two and `dropped` is 1.
    pk.pack_array(static_cast<std::uint32_t>(kept.size()));
    for (const msgpack::object* record : kept) pk.pack(*record);
    out.bytes = std::move(buffer.bytes);
    return out;
}

std::optional<Message> Decode(std::string_view bytes, std::string* error, KeepRaw keepRaw) {
    std::string ignored;
    // Gives the failure paths below, and the Reader, a string to write to even when the caller
    // passed none.
    if (!error) error = &ignored;
    if (bytes.size() > kMaxPacketBytes) {
        *error = "packet of " + std::to_string(bytes.size()) + " bytes is too large";
        return std::nullopt;
    }
    std::optional<msgpack::object_handle> unpacked = UnpackWhole(bytes, error);
    if (!unpacked) return std::nullopt;
    // The handle must stay alive through the whole function, since `top`, `kind`, `request` and
    // `body` refer to objects it owns.
    msgpack::object_handle handle = std::move(*unpacked);
    const msgpack::object& top = handle.get();
    if (top.type != msgpack::type::ARRAY || top.via.array.size != 3) {
        *error = "not a [kind, request, body] array";
        return std::nullopt;
    }
    const msgpack::object& kind = top.via.array.ptr[0];
    const msgpack::object& request = top.via.array.ptr[1];
    const msgpack::object& body = top.via.array.ptr[2];
    // The type is tested first because via is a union, and u64 is the member in use only for a
    // nonnegative integer.
    const KindSpec* shape =
        kind.type == msgpack::type::POSITIVE_INTEGER ? FindKind(kind.via.u64) : nullptr;
    if (!shape) {
        *error = "unknown message kind";
        return std::nullopt;
    }
    const std::string_view name = shape->name;
    if (request.type != msgpack::type::POSITIVE_INTEGER) {
        *error = std::string(name) + ": request number not an unsigned integer";
        return std::nullopt;
    }
    if (body.type != msgpack::type::MAP) {
        *error = std::string(name) + ": body not a map";
        return std::nullopt;
    }
    Message message;
    message.kind = shape->kind;
    message.request = request.via.u64;
    Reader reader{error};
    for (std::uint32_t i = 0; i < body.via.map.size; ++i) {
        const msgpack::object_kv& kv = body.via.map.ptr[i];
        std::string key;
        if (!reader.ReadText(kv.key, &key, Where{nullptr, name}.Suffix("field name")))
            return std::nullopt;
        const FieldSpec* field = nullptr;
        for (const FieldSpec& f : shape->fields)
            if (f.name == key) field = &f;
        // The name comes from the packet and may be as long as kMaxTextBytes, so only its first 32
        // bytes go into the error.
        if (!field) {
            *error = std::string(name) + ": unknown field '" + key.substr(0, 32) + "'";
            return std::nullopt;
        }
        // Tested before the value is read, since a second value would otherwise replace the first
        // in the body.
        if (message.Has(key)) {
            *error = std::string(name) + ": field '" + key + "' twice";
            return std::nullopt;
        }
        if (field->type == FieldType::Value && keepRaw && keepRaw(shape->kind, key)) {
            // The null output makes this a check only. Depth 3 is the field's own place: the outer
            // array is 1 and the body map 2.
            if (!reader.ReadValue(kv.val, nullptr, 3, Where{nullptr, key})) {
                *error = std::string(name) + "." + *error;
                return std::nullopt;
            }
            // The unpacked objects do not record where their bytes lay in the packet, so the field
            // is packed again. The result means the same but may be shorter than what was sent.
            StringBuffer raw;
            Packer pk(&raw);
            pk.pack(kv.val);
            message.raw.push_back({std::move(key), std::move(raw.bytes)});
            continue;
        }
        Json value;
        // The reader's text starts at the field, so the kind's name and a dot are put in front of
        // it on failure.
        if (!reader.ReadField(*field, kv.val, &value, 3)) {
            *error = std::string(name) + "." + *error;
            return std::nullopt;
        }
        message.body[key] = std::move(value);
    }
    // Fields may come in any order, so a missing one is known only after the loop. A field sent as
    // nil counts as present where its type allows nil.
    for (const FieldSpec& f : shape->fields)
        if (f.required && !message.Has(f.name)) {
            *error = std::string(name) + ": field '" + std::string(f.name) + "' missing";
            return std::nullopt;
        }
    return message;
}

}  // namespace engine::net
