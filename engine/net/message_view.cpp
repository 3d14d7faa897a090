/*
 * Checks a MessagePack packet in one pass from front to back and records where each field lies,
 * without building its values. A Walker holds the read position: Head takes one item's head, and
 * Tree, Value and Field build on it, so bounds and size limits are tested in one place.
 * DecodeInPlace drives it over [kind, request, body] and fills the view; ToMessage turns a filled
 * view into a Message that owns its data. KeepRecordsInPlace and UintsReader walk a single field's
 * bytes with the same Walker. Views and readers point into the caller's bytes, which must outlive
 * them.
 */
#include "engine/net/message_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine::net {

namespace {

// MessageView::fields is a fixed array indexed by a field's place in its kind's row, and
// DecodeInPlace relies on each row fitting. A row that outgrows kMaxKindFields stops the build
// here.
constexpr bool NoKindHasTooManyFields() {
    for (const KindSpec& kind : kKinds)
        if (kind.fields.size() > kMaxKindFields) return false;
    return true;
}
static_assert(NoKindHasTooManyFields(), "a kind of the table has more fields than a view holds");

// One MessagePack item's head: what it is, its scalar, a text's bytes, a container's count.
struct Item {
    enum class Type { Nil, Bool, Uint, Int, Float, Text, Array, Map, Other } type = Type::Other;
    // For an Int this is the two's complement bit pattern, so -1 is held as 2^64 - 1. Look at
    // `type` before using the number.
    std::uint64_t uint = 0;
    double real = 0;
    bool boolean = false;
    std::string_view text;
    std::uint32_t count = 0;
};

// Reads the bytes front to back, checking as the decoder does; the first fault ends it with
// one line in *error.
struct Walker {
    const unsigned char* at;
    const unsigned char* end;
    // Must not be null, since Fail writes through it unasked; callers that want no text pass a
    // string they drop.
    std::string* error;
    std::string_view where;  // the kind's name, then its field's

    // Returns false so that a check can end in `return Fail(...)`. It replaces the text rather
    // than adding to it, so any outer name has to be put in front afterwards, as DecodeInPlace
    // does.
    bool Fail(std::string_view what) {
        *error = std::string(where);
        error->append(what);
        return false;
    }

    bool Bytes(std::size_t n, const unsigned char** out) {
        // Compares n with what is left instead of moving `at` first, so a huge n from the packet
        // never forms a pointer past `end`.
        if (static_cast<std::size_t>(end - at) < n) return Fail(": truncated");
        *out = at;
        at += n;
        return true;
    }
    // n is at most 8, the width of the result. The bytes 01 2c give (1 << 8) | 0x2c = 300.
    bool BigEndian(std::size_t n, std::uint64_t* out) {
        const unsigned char* b = nullptr;
        if (!Bytes(n, &b)) return false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | b[i];
        *out = v;
        return true;
    }

    // One item's head; a text's bytes are taken with it, a container's items are not.
    bool Head(Item* item) {
        const unsigned char* b = nullptr;
        if (!Bytes(1, &b)) return false;
        const unsigned c = *b;
        std::uint64_t v = 0;
        using T = Item::Type;
        // The limit is tested before the bytes are taken, so an oversized text is reported as such
        // even when the packet is also cut short. UTF-8 is not checked here; that is left to Text.
        auto text = [&](std::uint64_t size) {
            if (size > kMaxTextBytes) return Fail(": a text past the limits");
            const unsigned char* body = nullptr;
            if (!Bytes(size, &body)) return false;
            item->type = T::Text;
            item->text = std::string_view(reinterpret_cast<const char*>(body), size);
            return true;
        };
        // Only the count is taken, and nothing is reserved from it. A count larger than the packet
        // can hold shows up later, when the walk over the items runs out of bytes.
        auto container = [&](T type, std::uint64_t count) {
            if (count > kMaxElements) return Fail(": an array or map past the limits");
            item->type = type;
            item->count = static_cast<std::uint32_t>(count);
            return true;
        };
        auto signedOf = [&](std::size_t n) {
            if (!BigEndian(n, &v)) return false;
            // Moves the sign bit to the top and back down to extend it. With n = 1 the shift is
            // 56: byte 0xfe becomes -2, an Int, while byte 0x05 becomes 5 and counts as a Uint, so
            // a Uint field accepts it.
            const unsigned shift = 64 - 8 * static_cast<unsigned>(n);
            const auto s = static_cast<std::int64_t>(v << shift) >> shift;
            item->type = s >= 0 ? T::Uint : T::Int;  // as msgpack reads a signed form
            item->uint = static_cast<std::uint64_t>(s);
            return true;
        };
        if (c <= 0x7f) {
            item->type = T::Uint;
            item->uint = c;
            return true;
        }
        // 0xe0 to 0xff hold -32 to -1 in the byte itself. The step through int8_t keeps the sign:
        // 0xff is -1, not 255.
        if (c >= 0xe0) {
            item->type = T::Int;
            item->uint = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int8_t>(c)});
            return true;
        }
        // The low bits are now the count or length: 0x83 is a map of 3, 0x92 an array of 2, 0xa5 a
        // text of 5 bytes. Each test names only its upper bound, so it depends on the ones before
        // it having taken the other ranges.
        if (c <= 0x8f) return container(T::Map, c & 0x0f);
        if (c <= 0x9f) return container(T::Array, c & 0x0f);
        if (c <= 0xbf) return text(c & 0x1f);
        switch (c) {
            case 0xc0:
                item->type = T::Nil;
                return true;
            case 0xc2:
            case 0xc3:
                item->type = T::Bool;
                item->boolean = c == 0xc3;
                return true;
            case 0xca: {
                if (!BigEndian(4, &v)) return false;
                float f;
                const auto bits = static_cast<std::uint32_t>(v);
                std::memcpy(&f, &bits, sizeof f);
                item->type = T::Float;
                // Widening to double is exact and keeps infinities and NaN, so Scalar can test
                // both float widths with one isfinite.
                item->real = f;
                return true;
            }
            case 0xcb: {
                if (!BigEndian(8, &v)) return false;
                std::memcpy(&item->real, &v, sizeof v);
                item->type = T::Float;
                return true;
            }
            case 0xcc:
            case 0xcd:
            case 0xce:
            case 0xcf:
                // The four codes take 1, 2, 4 and 8 bytes: for 0xce the width is 1 << 2 = 4.
                if (!BigEndian(std::size_t{1} << (c - 0xcc), &item->uint)) return false;
                item->type = T::Uint;
                return true;
            case 0xd0:
            case 0xd1:
            case 0xd2:
            case 0xd3:
                return signedOf(std::size_t{1} << (c - 0xd0));
            case 0xd9:
            case 0xda:
            case 0xdb:
                return BigEndian(std::size_t{1} << (c - 0xd9), &v) && text(v);
            case 0xdc:
            case 0xdd:
                // Arrays and maps have no form with a one-byte count, so the width starts at 2:
                // 0xdc reads 2 bytes, 0xdd reads 4.
                return BigEndian(std::size_t{2} << (c - 0xdc), &v) && container(T::Array, v);
            case 0xde:
            case 0xdf:
                return BigEndian(std::size_t{2} << (c - 0xde), &v) && container(T::Map, v);
            default:  // 0xc1, byte strings and extensions: never in a message
                return Fail(": not a tree value nor data");
        }
    }

    // Head accepts a text whatever its encoding, so each text has to pass through here, or through
    // IsUtf8Text itself, before it counts as checked.
    bool Text(const Item& item) {
        if (item.type != Item::Type::Text) return Fail(": not text");
        if (!IsUtf8Text(item.text)) return Fail(": text not UTF-8");
        return true;
    }

    // A scalar as a tree value or any data holds it; false for containers and nil.
    bool Scalar(const Item& item, bool* done) {
        using T = Item::Type;
        *done = true;
        // Two answers come back: the return value is false only for a fault, and *done tells
        // whether the item is dealt with. On true with *done false the caller still has a nil or a
        // container to handle, and a container's items are unread.
        switch (item.type) {
            case T::Bool:
            case T::Uint:
            case T::Int:
                return true;
            case T::Float:
                return std::isfinite(item.real) || Fail(": float not finite");
            case T::Text:
                return Text(item);
            default:
                *done = false;
                return true;
        }
    }

    // A map's entries (its head read): text keys, each once, each value checked by `child`.
    template <class Child>
    bool Map(const Item& map, std::size_t depth, Child child) {
        // Tested on the container, so even an empty map too deep is refused while a scalar at that
        // depth passes. This also bounds the recursion of Tree and Value.
        if (depth > kMaxDepth) return Fail(": nested too deep");
        // Up to 32 keys are compared pairwise in a stack array, so the usual small map allocates
        // nothing. Larger maps collect their keys and sort them once, as comparing each pair would
        // grow with the square of the count.
        constexpr std::size_t kFewKeys = 32;
        std::array<std::string_view, kFewKeys> few;
        std::vector<std::string_view> many;  // only for a map past the few
        for (std::uint32_t i = 0; i < map.count; ++i) {
            Item key;
            if (!Head(&key) || !Text(key)) return false;
            if (map.count <= kFewKeys) {
                // Searches only the i slots already filled. The others are empty views and would
                // match an empty key that appears for the first time.
                if (std::find(few.begin(), few.begin() + i, key.text) != few.begin() + i)
                    return Fail(": key twice");
                few[i] = key.text;
            } else {
                many.push_back(key.text);
            }
            if (!child(depth + 1)) return false;
        }
        // Sorting brings equal keys side by side; only the views move, not the text. For a small
        // map `many` is empty and both steps do nothing. In a large map a double key is therefore
        // reported after its entries have been walked.
        std::sort(many.begin(), many.end());
        if (std::adjacent_find(many.begin(), many.end()) != many.end()) return Fail(": key twice");
        return true;
    }

    // Takes scalars and maps of them, but no arrays. `top` is true only for the outermost value,
    // where nil is allowed; the recursive call passes false, so {"a": nil} fails while a bare nil
    // passes.
    bool Tree(std::size_t depth, bool top) {
        Item item;
        if (!Head(&item)) return false;
        bool done;
        if (!Scalar(item, &done)) return false;
        if (done) return true;
        switch (item.type) {
            case Item::Type::Nil:
                return top || Fail(": nil inside a tree value");
            case Item::Type::Map:
                return Map(item, depth, [this](std::size_t d) { return Tree(d, false); });
            default:
                return Fail(": not a tree value");
        }
    }

    // Looser than Tree: arrays are allowed, and nil may stand at any level. Floats must still be
    // finite and map keys unique.
    bool Value(std::size_t depth) {
        Item item;
        if (!Head(&item)) return false;
        bool done;
        if (!Scalar(item, &done)) return false;
        if (done) return true;
        switch (item.type) {
            case Item::Type::Nil:
                return true;
            case Item::Type::Array:
                if (depth > kMaxDepth) return Fail(": nested too deep");
                for (std::uint32_t i = 0; i < item.count; ++i)
                    if (!Value(depth + 1)) return false;
                return true;
            case Item::Type::Map:
                return Map(item, depth, [this](std::size_t d) { return Value(d); });
            default:
                return Fail(": not a tree value nor data");
        }
    }

    bool Array(Item* item) {
        if (!Head(item)) return false;
        return item->type == Item::Type::Array || Fail(": not an array");
    }

    // One field's value, at the depth a field has in a message.
    bool Field(FieldType type, FieldView* out) {
        // Depth counts from the message: its outer array is 1, the body map 2, a field's value 3.
        constexpr std::size_t kFieldDepth = 3;
        const unsigned char* start = at;
        Item item;
        switch (type) {
            case FieldType::Uint:
                if (!Head(&item)) return false;
                if (item.type != Item::Type::Uint) return Fail(": not an unsigned integer");
                out->uint = item.uint;
                break;
            case FieldType::Bool:
                if (!Head(&item)) return false;
                if (item.type != Item::Type::Bool) return Fail(": not a boolean");
                out->boolean = item.boolean;
                break;
            case FieldType::Text:
                if (!Head(&item) || !Text(item)) return false;
                // Returns early because a text's `bytes` are the characters alone. The other types
                // fall through to the end, where the span from `start` includes the MessagePack
                // head.
                out->present = true;
                out->bytes = item.text;
                return true;
            case FieldType::Tree:
                if (!Tree(kFieldDepth, true)) return false;
                break;
            case FieldType::Value:
                if (!Value(kFieldDepth)) return false;
                break;
            case FieldType::Writes:
                if (!Array(&item)) return false;
                for (std::uint32_t i = 0; i < item.count; ++i) {
                    Item pair, path;
                    if (!Head(&pair)) return false;
                    if (pair.type != Item::Type::Array || pair.count != 2)
                        return Fail(": not a [path, value] pair");
                    // The field's array is at depth 3 and each pair at 4, so the value sits at 5.
                    // Passing true for `top` lets a write carry nil as its whole value.
                    if (!Head(&path) || !Text(path) || !Tree(kFieldDepth + 2, true)) return false;
                }
                break;
            case FieldType::Uints:
            case FieldType::Texts:
                if (!Array(&item)) return false;
                for (std::uint32_t i = 0; i < item.count; ++i) {
                    Item element;
                    if (!Head(&element)) return false;
                    if (type == FieldType::Texts) {
                        if (!Text(element)) return false;
                    } else if (element.type != Item::Type::Uint) {
                        return Fail(": not an array of unsigned integers");
                    }
                }
                break;
        }
        out->present = true;
        out->bytes = std::string_view(reinterpret_cast<const char*>(start),
                                      static_cast<std::size_t>(at - start));
        return true;
    }
};

Walker WalkerOver(std::string_view bytes, std::string* error) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    return Walker{begin, begin + bytes.size(), error, {}};
}

// One shared instance with static lifetime, so the reference MessageView::Field returns stays
// valid after the call.
const FieldView& NoField() {
    static const FieldView none;
    return none;
}

}  // namespace

// The place in the row is the place in `fields`. Entries past the row's end may be left from an
// earlier message, and this loop never reaches them.
const FieldView& MessageView::Field(std::string_view name) const {
    if (!shape) return NoField();
    for (std::size_t i = 0; i < shape->fields.size(); ++i)
        if (shape->fields[i].name == name) return fields[i];
    return NoField();
}

// A result does not mean DecodeInPlace will accept the packet: the two bytes 93 05 are enough to
// name kind 5, if the table has it, with the rest absent.
std::optional<MessageKind> PeekKind(std::string_view bytes) {
    std::string ignored;
    Walker w = WalkerOver(bytes, &ignored);
    Item top, kind;
    if (!w.Head(&top) || top.type != Item::Type::Array || top.count != 3 || !w.Head(&kind) ||
        kind.type != Item::Type::Uint)
        return std::nullopt;
    const KindSpec* shape = FindKind(kind.uint);
    if (!shape) return std::nullopt;
    return shape->kind;
}

// Checks run in the order of the bytes, and the first fault ends them. Use *out only after true:
// on false it may be half filled or still hold the message before.
bool DecodeInPlace(std::string_view bytes, MessageView* out, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (bytes.size() > kMaxPacketBytes) {
        *error = "packet of " + std::to_string(bytes.size()) + " bytes is too large";
        return false;
    }
    Walker w = WalkerOver(bytes, error);
    Item top, kind, request, body;
    if (!w.Head(&top)) return false;
    if (top.type != Item::Type::Array || top.count != 3)
        return w.Fail("not a [kind, request, body] array");
    if (!w.Head(&kind)) return false;
    const KindSpec* shape = kind.type == Item::Type::Uint ? FindKind(kind.uint) : nullptr;
    if (!shape) return w.Fail("unknown message kind");
    // From here a fault names the kind. Earlier ones have no prefix, as `where` starts empty.
    w.where = shape->name;
    if (!w.Head(&request)) return false;
    if (request.type != Item::Type::Uint) return w.Fail(": request number not an unsigned integer");
    if (!w.Head(&body)) return false;
    if (body.type != Item::Type::Map) return w.Fail(": body not a map");
    // Only the kind's own fields are ever looked at.
    for (std::size_t f = 0; f < shape->fields.size(); ++f) out->fields[f] = FieldView{};
    // Set only after the loop above has cleared this row's fields, so a view can be reused for
    // packet after packet without an old `present` showing through.
    out->shape = shape;
    out->kind = shape->kind;
    out->request = request.uint;
    for (std::uint32_t i = 0; i < body.count; ++i) {
        Item name;
        // The round before left its field's name here, and a fault in the next key belongs to the
        // kind.
        w.where = shape->name;
        if (!w.Head(&name)) return false;
        if (name.type != Item::Type::Text || !IsUtf8Text(name.text))
            return w.Fail(" field name: not UTF-8 text");
        // The row's size stands for "not found", as no field can have that index.
        std::size_t index = shape->fields.size();
        for (std::size_t f = 0; f < shape->fields.size(); ++f)
            if (shape->fields[f].name == name.text) index = f;
        if (index == shape->fields.size())
            return w.Fail(": unknown field '" + std::string(name.text.substr(0, 32)) + "'");
        // Field sets `present` only on success, and it was cleared above, so true means this same
        // packet already gave the field.
        if (out->fields[index].present)
            return w.Fail(": field '" + std::string(name.text) + "' twice");
        w.where = shape->fields[index].name;
        // Fail begins the text with the field's name, and the kind is then put in front, giving a
        // line such as "kind.field: truncated".
        if (!w.Field(shape->fields[index].type, &out->fields[index])) {
            *error = std::string(shape->name) + "." + *error;
            return false;
        }
    }
    w.where = {};
    if (w.at != w.end) return w.Fail(std::to_string(w.end - w.at) + " trailing bytes");
    // Presence can be judged only after the whole body is read, since fields may come in any
    // order.
    for (std::size_t f = 0; f < shape->fields.size(); ++f)
        if (shape->fields[f].required && !out->fields[f].present) {
            *error = std::string(shape->name) + ": field '" + std::string(shape->fields[f].name) +
                     "' missing";
            return false;
        }
    return true;
}

// Copies what it takes, so the Message no longer depends on the packet's bytes. Absent fields are
// left out of `body` rather than given a default, and a view without a shape yields an empty body.
Message ToMessage(const MessageView& view, KeepRaw keepRaw) {
    Message m;
    m.kind = view.kind;
    m.request = view.request;
    if (!view.shape) return m;
    for (std::size_t f = 0; f < view.shape->fields.size(); ++f) {
        const FieldSpec& spec = view.shape->fields[f];
        const FieldView& field = view.fields[f];
        if (!field.present) continue;
        const std::string name(spec.name);
        switch (spec.type) {
            case FieldType::Uint:
                m.body[name] = field.uint;
                break;
            case FieldType::Bool:
                m.body[name] = field.boolean;
                break;
            case FieldType::Text:
                m.body[name] = std::string(field.bytes);
                break;
            default:
                // Only fields of type Value can stay raw; `keepRaw` is not asked about the others.
                // Each field goes to `raw` or to `body`, not to both.
                if (spec.type == FieldType::Value && keepRaw && keepRaw(view.kind, spec.name))
                    m.raw.push_back({name, std::string(field.bytes)});
                else
                    m.body[name] = DecodeFieldValue(spec.type, field.bytes);
                break;
        }
    }
    return m;
}

// `keep` is called once for each record, and a second time when some are dropped, so it must
// answer the same both times or the written length will not match the pairs. `records` must not
// point into *out, which is cleared before the copy.
bool KeepRecordsInPlace(std::string_view records, const std::function<bool(std::uint64_t id)>& keep,
                        std::string* out, RecordCounts* counts) {
    std::string ignored;
    *counts = {};
    // Twice over the pairs: first which are kept, then, only when some are not, the kept
    // ones written after the array's new length.
    auto pairs = [&](auto each) {
        Walker w = WalkerOver(records, &ignored);
        Item list;
        if (!w.Head(&list) || list.type != Item::Type::Array) return false;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            const unsigned char* start = w.at;
            Item pair, id;
            // A record's value is checked at depth 5, where it stands in a message: field 3, pair
            // 4, value 5.
            if (!w.Head(&pair) || pair.type != Item::Type::Array || pair.count != 2 ||
                !w.Head(&id) || id.type != Item::Type::Uint || !w.Value(5))
                return false;
            each(keep(id.uint), std::string_view(reinterpret_cast<const char*>(start),
                                                 static_cast<std::size_t>(w.at - start)));
        }
        return w.at == w.end;
    };
    // This pass also checks the whole array, so on false *out is untouched, though the counts may
    // be partly filled.
    if (!pairs([&](bool kept, std::string_view) { ++(kept ? counts->kept : counts->dropped); }))
        return false;
    out->clear();
    if (counts->dropped == 0) {
        out->assign(records);
        return true;
    }
    const auto n = static_cast<std::uint32_t>(counts->kept);
    // The new length takes the short form below 16: 3 kept gives 0x93. Otherwise 0xdc and two
    // bytes follow, high byte first: 300 kept gives dc 01 2c.
    if (n < 16) {
        out->push_back(static_cast<char>(0x90 | n));
    } else {
        out->push_back('\xdc');
        out->push_back(static_cast<char>(n >> 8));
        out->push_back(static_cast<char>(n & 0xff));
    }
    return pairs([&](bool kept, std::string_view pair) {
        if (kept) out->append(pair);
    });
}

// Reads the array's head and leaves `rest_` at the first element. Bytes that do not start with an
// array leave `left_` at 0, so the first Next returns false.
UintsReader::UintsReader(std::string_view bytes) : rest_(bytes) {
    std::string ignored;
    Walker w = WalkerOver(rest_, &ignored);
    Item array;
    if (!w.Head(&array) || array.type != Item::Type::Array) {
        rest_ = {};
        return;
    }
    left_ = array.count;
    rest_.remove_prefix(
        static_cast<std::size_t>(w.at - reinterpret_cast<const unsigned char*>(rest_.data())));
}

// Each call walks one element and cuts it off the front of `rest_`. For [1, 2, 256] the cuts are
// 1, 1 and 3 bytes, as 256 is cd 01 00. *value is unchanged on false.
bool UintsReader::Next(std::uint64_t* value) {
    if (left_ == 0) return false;
    std::string ignored;
    Walker w = WalkerOver(rest_, &ignored);
    Item item;
    if (!w.Head(&item) || item.type != Item::Type::Uint) {
        // Ends the reading for good; `rest_` still stands at the bad element, and further calls
        // return false without looking at it.
        left_ = 0;
        return false;
    }
    --left_;
    rest_.remove_prefix(
        static_cast<std::size_t>(w.at - reinterpret_cast<const unsigned char*>(rest_.data())));
    *value = item.uint;
    return true;
}

}  // namespace engine::net
