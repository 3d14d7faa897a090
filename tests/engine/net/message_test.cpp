// The wire's messages: what decodes comes back exactly as it was sent, and every packet that
// breaks a limit or the table is refused whole, with a reason.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/message.h"
#include "engine/net/message_view.h"

namespace engine::net {
namespace {

using Json = nlohmann::json;

// MessagePack built by hand, so that the cases can be what no encoder of ours would make.
std::string Str(const std::string& text) {
    // Below 32 bytes the length sits in the low five bits of the first byte: "path" gets 0xa4,
    // then its four letters.
    std::string out;
    if (text.size() < 32) {
        out += static_cast<char>(0xa0 | text.size());
    } else if (text.size() < 65536) {
        // The length follows in two bytes, high byte first: 300 bytes are written as 01 2c.
        out += '\xda';
        out += static_cast<char>(text.size() >> 8);
        out += static_cast<char>(text.size() & 0xff);
    } else {
        // Four length bytes are needed from 65536 up, which the text meant to overfill a packet
        // reaches.
        out += '\xdb';
        // The cast keeps the low eight bits of each shifted length, so the bytes come out from the
        // highest to the lowest.
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(text.size() >> shift);
    }
    return out + text;
}
std::string Arr(const std::vector<std::string>& items) {
    std::string out;
    // The items are joined as they come, already encoded, so just their count is written here:
    // three items give 0x93. A list of 16 or more takes the form with two count bytes, which holds
    // up to 65535.
    if (items.size() < 16) {
        out += static_cast<char>(0x90 | items.size());
    } else {
        out += '\xdc';
        out += static_cast<char>(items.size() >> 8);
        out += static_cast<char>(items.size() & 0xff);
    }
    for (const auto& i : items) out += i;
    return out;
}
std::string Map(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Entries are a list of pairs and not a std::map, so the same key can be written twice and the
    // order stays as given; the cases with repeated fields rest on that.
    std::string out;
    // The header counts entries, not keys and values apart: session and path together give 0x82.
    if (entries.size() < 16) {
        out += static_cast<char>(0x80 | entries.size());
    } else {
        out += '\xde';
        out += static_cast<char>(entries.size() >> 8);
        out += static_cast<char>(entries.size() & 0xff);
    }
    // Keys are plain text encoded here, while values must be encoded by the caller.
    for (const auto& [k, v] : entries) out += Str(k) + v;
    return out;
}
std::string Uint(unsigned n) {
    // A number below 128 is its own encoding. 128 would come out as 0x80, which is an empty map.
    return std::string(1, static_cast<char>(n));  // below 128
}
std::string Double(double d) {
    // The number goes out as its 64 bits, high byte first, behind 0xcb, even where a 32-bit float
    // would hold it. Any bit pattern can be written this way, so NaN and infinity reach the
    // decoder.
    std::string out = "\xcb";
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(bits >> shift);
    return out;
}
std::string Get(const std::string& pathField) {
    // The path is passed in encoded, so a case can put a number or broken text where text belongs
    // while the rest of the message stays well formed.
    return Arr({Uint(13), Uint(1), Map({{"session", Uint(1)}, {"path", pathField}})});
}
std::string SetValue(const std::string& value) {
    // The value lands in the one [path, value] pair of the writes, so what is refused about it
    // comes from the rules for tree values and not from the envelope.
    return Arr({Uint(14), Uint(1),
                Map({{"session", Uint(1)}, {"writes", Arr({Arr({Str("a"), value})})}})});
}
std::string Nested(int levels) {
    // Nested(2) is {"k": {"k": 1}}, and Nested(0) is the bare 1: the argument is the number of
    // maps around the number.
    std::string v = Uint(1);
    for (int i = 0; i < levels; ++i) v = Map({{"k", v}});
    return v;
}

TEST(NetMessage, EveryKindOfValueComesBackAsItWasSent) {
    // This body holds one value of each type a tree takes, text beyond ASCII, and maps within
    // maps.
    Message update{MessageKind::DbUpdate, 77, {{"session", 3u}}};
    // The second pair's value is null as a whole. That is allowed, whereas a nil inside a tree
    // value is refused, as the malformed cases show.
    update.body["writes"] = Json::array({Json::array({"Ch/x",
                                                      {{"Level", 12},
                                                       {"Gold", -40},
                                                       {"Big", std::uint64_t(1) << 63},
                                                       {"Hp", 0.25},
                                                       {"Name", "Ærin \xe2\x9c\x93"},
                                                       {"Alive", true},
                                                       {"Deep", {{"a", {{"b", {{"c", "d"}}}}}}}}}),
                                         Json::array({"gone", nullptr})});
    // Two of the messages have empty bodies, which must come back as empty objects: a null body
    // would not compare equal.
    const Message cases[] = {
        update,
        {MessageKind::DbOpenSession, 1, Json::object()},
        {MessageKind::DbCompareAndSet,
         9,
         {{"session", 1u}, {"path", "n"}, {"expected", nullptr}, {"value", 5}}},
        {MessageKind::DbReply, 9, {{"error", 0u}, {"detail", ""}, {"value", {{"x", false}}}}},
        {MessageKind::DbChanged, 0, Json::object()},
    };
    for (const Message& sent : cases) {
        std::string error;
        const std::optional<Message> got = Decode(Encode(sent), &error);
        // The assertion stops the test here, since the lines below read through the optional.
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(got->kind, sent.kind);
        EXPECT_EQ(got->request, sent.request);
        EXPECT_EQ(got->body, sent.body) << got->body.dump();
        // Read in place, the same fields.
        const std::string bytes = Encode(sent);
        // The view is compared by turning it back into a message, so DecodeInPlace and ToMessage
        // are both held to the body that was sent.
        MessageView view;
        ASSERT_TRUE(DecodeInPlace(bytes, &view, &error)) << error;
        EXPECT_EQ(ToMessage(view).body, sent.body);
    }
    // Types survive, not only values: an integer stays one, a float stays one.
    const auto got = Decode(Encode(update), nullptr);
    const Json& value = got->body["writes"][0][1];
    // Json compares 12 and 12.0 as equal, so the comparison of bodies above would not notice an
    // integer that came back as a float.
    EXPECT_TRUE(value["Level"].is_number_integer());
    EXPECT_TRUE(value["Hp"].is_number_float());
    // 2^63 is one more than a signed 64-bit integer holds, so it survives only if it is kept as
    // unsigned.
    EXPECT_EQ(value["Big"].get<std::uint64_t>(), std::uint64_t(1) << 63);
}

TEST(NetMessage, MalformedPacketsAreRefusedWhole) {
    // The message that gets cut and extended below is first shown to decode, so that those cases
    // fail for the change made to them and not for a fault in the builder.
    const std::string good = Get(Str("Ch/x"));
    ASSERT_TRUE(Decode(good, nullptr));
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // a fragment of the error
    };
    // The truncated case loses two letters of "Ch/x", so its text declares four bytes and has two.
    // The four billion elements are a bare header of ff ff ff ff with nothing behind it; the
    // expected reason is the limit and not truncation, so the count has to be judged before any
    // element is read. c0 af is an overlong "/", and ed a0 80 is the surrogate U+D800. Strings
    // that hold a zero byte give their length, or they would end at it.
    const Case cases[] = {
        {"empty", "", "truncated"},
        {"truncated", good.substr(0, good.size() - 2), "truncated"},
        {"trailing bytes", good + "\x01", "trailing"},
        {"two messages", good + good, "trailing"},
        {"not an array", Map({}), "[kind, request, body]"},
        {"array of two", Arr({Uint(13), Uint(1)}), "[kind, request, body]"},
        {"unknown kind", Arr({Uint(99), Uint(1), Map({})}), "unknown message kind"},
        {"kind as text", Arr({Str("DbGet"), Uint(1), Map({})}), "unknown message kind"},
        {"negative request", Arr({Uint(13), "\xff", Map({})}), "request number"},
        {"body not a map", Arr({Uint(13), Uint(1), Arr({})}), "body not a map"},
        {"field of the wrong type", Get(Uint(4)), "path: not text"},
        {"session as text",
         Arr({Uint(13), Uint(1), Map({{"session", Str("1")}, {"path", Str("a")}})}),
         "session: not an unsigned integer"},
        {"field missing", Arr({Uint(13), Uint(1), Map({{"session", Uint(1)}})}), "'path' missing"},
        {"unknown field",
         Arr({Uint(13), Uint(1),
              Map({{"session", Uint(1)}, {"path", Str("a")}, {"admin", Uint(1)}})}),
         "unknown field"},
        {"field twice",
         Arr({Uint(13), Uint(1),
              Map({{"session", Uint(1)}, {"path", Str("a")}, {"path", Str("b")}})}),
         "twice"},
        {"text past 4 KB", Get(Str(std::string(kMaxTextBytes + 1, 'a'))), "past the limits"},
        {"text not UTF-8", Get(Str("a\xc0\xaf")), "not UTF-8"},
        {"surrogate in text", Get(Str("\xed\xa0\x80")), "not UTF-8"},
        {"array past 4096",
         Arr({Uint(14), Uint(1),
              Map({{"session", Uint(1)},
                   {"writes",
                    Arr(std::vector<std::string>(kMaxElements + 1, Arr({Str("a"), Uint(1)})))}})}),
         "past the limits"},
        {"declared four billion elements", std::string("\xdd\xff\xff\xff\xff", 5),
         "past the limits"},
        {"packet past 256 KB", SetValue(Str(std::string(kMaxPacketBytes, 'a'))), "too large"},
        {"too deep", SetValue(Nested(static_cast<int>(kMaxDepth))), "too deep"},
        {"NaN", SetValue(Double(std::nan(""))), "not finite"},
        {"infinity", SetValue(Double(INFINITY)), "not finite"},
        {"nil inside a tree value", SetValue(Map({{"a", "\xc0"}})), "nil inside"},
        {"array inside a tree value", SetValue(Map({{"a", Arr({Uint(1)})}})), "not a tree value"},
        {"binary as a value", SetValue(std::string("\xc4\x01\x00", 3)), "not a tree value"},
        {"write not a pair",
         Arr({Uint(14), Uint(1), Map({{"session", Uint(1)}, {"writes", Arr({Arr({Str("a")})})}})}),
         "pair"},
        {"map key not text", SetValue(std::string("\x81\x01\x01", 3)), "not text"},
        {"same key twice in a value", SetValue(Map({{"a", Uint(1)}, {"a", Uint(2)}})), "key twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, &error)) << c.what;
        // Checking the reason as well as the refusal shows that the packet failed on the rule it
        // was built to break and not on an earlier one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A relay reading in place refuses the same, for the same reason.
        MessageView view;
        // Cleared so that the reason left by Decode cannot satisfy the check on DecodeInPlace.
        error.clear();
        EXPECT_FALSE(DecodeInPlace(c.bytes, &view, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// This is the other side of the malformed cases: a text of kMaxTextBytes + 1 is refused there, and
// one byte less is accepted here.
TEST(NetMessage, TheLimitsThemselvesAreAllowed) {
    // The largest of each that is still allowed decodes: the limits are not off by one.
    EXPECT_TRUE(Decode(Get(Str(std::string(kMaxTextBytes, 'a'))), nullptr));
    std::string error;
    // The envelope takes four levels of the 32 (message, body, writes, pair).
    EXPECT_TRUE(Decode(SetValue(Nested(static_cast<int>(kMaxDepth) - 4)), &error)) << error;
    // The keys k0, k1 and so on are all different, so the size of the map is the one thing put to
    // the test.
    std::vector<std::pair<std::string, std::string>> wide;
    for (std::size_t i = 0; i < kMaxElements; ++i)
        wide.emplace_back("k" + std::to_string(i), Uint(1));
    // The map is full by itself and sits inside a body, a list and a pair, so the limit applies to
    // one container at a time and not to the message's total. It counts a map's entries, not its
    // keys and values apart.
    EXPECT_TRUE(Decode(SetValue(Map(wide)), &error)) << error;
}

std::string RoomEventWith(const std::string& field, const std::string& value) {
    // The field under test is added to a message that is valid without it. It should be neither
    // "code" nor "to", since those are already there and would then appear twice.
    return Arr({Uint(41), Uint(1), Map({{"code", Uint(1)}, {"to", Uint(3)}, {field, value}})});
}
std::string NestedArrays(int levels) {
    // NestedArrays(3) is [[[1]]]: the argument is the number of arrays around the number.
    std::string v = Uint(1);
    for (int i = 0; i < levels; ++i) v = Arr({v});
    return v;
}

// Passed to Decode, this asks for any field that may stay encoded to be left as bytes, whatever
// the message's kind and the field's name.
bool KeepEveryValue(MessageKind, std::string_view) {
    return true;
}

// Room data follows looser rules than tree values: arrays and nil may stand anywhere in it. The
// test sends such data round, then checks the refusals in three ways of reading, then reads the
// valid message's fields through the view.
TEST(NetMessage, RoomDataKeepsArraysNilAndTypesAndBreaksNoLimit) {
    // The data mixes null, a negative number, a float, text, a nested array and a map holding a
    // null; as a tree value it would be refused for its arrays and nils.
    const Message sent{
        MessageKind::RoomRaiseEvent,
        3,
        {{"code", 7u},
         {"to", 3u},
         {"actors", Json::array({1u, 4u})},
         {"reliable", false},
         {"data",
          Json::array(
              {nullptr, -2, 0.5, "t", Json::array({true}), {{"k", Json::array({nullptr})}}})}}};
    std::string error;
    const std::optional<Message> got = Decode(Encode(sent), &error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->body, sent.body);
    // Item 2 is the 0.5.
    EXPECT_TRUE(got->body["data"][2].is_number_float());

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each packet breaks one rule and is otherwise well formed. The one nested too deep puts
    // kMaxDepth arrays inside the message and its body, which makes two levels more than the
    // limit. In "data twice" both values are good, so the repeated name alone is at fault.
    const Case cases[] = {
        {"a sender named by the client",
         Arr({Uint(39), Uint(1),
              Map({{"object", Uint(1)},
                   {"to", Uint(0)},
                   {"name", Str("n")},
                   {"sender", Uint(2)}})}),
         "unknown field 'sender'"},
        {"actors not all unsigned", RoomEventWith("actors", Arr({Uint(1), Str("2")})),
         "not an array of unsigned"},
        {"actors not an array", RoomEventWith("actors", Uint(1)), "not an array"},
        {"reliable as a number", RoomEventWith("reliable", Uint(1)), "not a boolean"},
        {"NaN inside data", RoomEventWith("data", Arr({Double(std::nan(""))})), "not finite"},
        {"data nested too deep", RoomEventWith("data", NestedArrays(static_cast<int>(kMaxDepth))),
         "too deep"},
        {"binary inside data", RoomEventWith("data", Arr({std::string("\xc4\x01\x00", 3)})),
         "not a tree value"},
        {"a key twice inside data", RoomEventWith("data", Map({{"k", Uint(1)}, {"k", Uint(2)}})),
         "key twice"},
        {"text inside data not UTF-8", RoomEventWith("data", Arr({Str("\xc0\xaf")})), "not UTF-8"},
        {"data twice",
         Arr({Uint(41), Uint(1),
              Map({{"code", Uint(1)}, {"to", Uint(0)}, {"data", Uint(1)}, {"data", Uint(2)}})}),
         "twice"},
    };
    // A field kept raw is checked as thoroughly as one read into values.
    for (const KeepRaw keep : {KeepRaw{nullptr}, KeepRaw{&KeepEveryValue}})
        for (const Case& c : cases) {
            // With a null keep the data is read into values, with KeepEveryValue it stays bytes,
            // and the same reason is expected from both.
            EXPECT_FALSE(Decode(c.bytes, &error, keep)) << c.what;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        }
    // Read in place, as a relay reads these: the same refusals, and the fields as they came.
    for (const Case& c : cases) {
        MessageView view;
        error.clear();
        EXPECT_FALSE(DecodeInPlace(c.bytes, &view, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    const std::string bytes = Encode(sent);
    MessageView view;
    ASSERT_TRUE(DecodeInPlace(bytes, &view, &error)) << error;
    EXPECT_EQ(view.kind, MessageKind::RoomRaiseEvent);
    EXPECT_EQ(view.request, 3u);
    EXPECT_EQ(view.Uint("code"), 7u);
    // The message says false while the second argument is true, so this false can only have been
    // read from the message.
    EXPECT_FALSE(view.Bool("reliable", true));
    EXPECT_FALSE(view.Has("cache"));
    // The view hands out the field's own encoded bytes, which can be sent on without decoding
    // them.
    EXPECT_EQ(std::string(view.Raw("data")), EncodeValue(sent.body["data"]));
    std::vector<std::uint64_t> actors;
    // The reader walks the encoded array number by number, and Next returns false at its end,
    // which stops the loop below.
    UintsReader reader(view.Raw("actors"));
    for (std::uint64_t a; reader.Next(&a);) actors.push_back(a);
    EXPECT_EQ(actors, (std::vector<std::uint64_t>{1, 4}));
    EXPECT_EQ(PeekKind(bytes), MessageKind::RoomRaiseEvent);
    // A kind outside the table gives no value, though the packet is a well formed array of three.
    EXPECT_EQ(PeekKind(Arr({Uint(99), Uint(1), Map({})})), std::nullopt);
}

// The limits and the forms a value may take are the decoder's when a relay reads in place:
// signed forms of unsigned numbers, 32-bit floats, and nesting right at the limit and past it.
TEST(NetMessage, AMessageReadInPlaceTakesWhatTheDecoderTakes) {
    // No form says here whether it is good; the two decoders just have to agree. Data lies inside
    // two levels, the message and its body, so kMaxDepth - 2 arrays reach the limit exactly. A
    // value written by SetValue lies inside four, so kMaxDepth - 4 maps reach it and kMaxDepth - 3
    // go one past. The int8 fb is -5, which has no unsigned reading. The repeated "a" has a "b"
    // between, so comparing neighbours would miss it.
    const std::string forms[] = {
        RoomEventWith("data", NestedArrays(static_cast<int>(kMaxDepth) - 3)),
        RoomEventWith("data", NestedArrays(static_cast<int>(kMaxDepth) - 2)),
        RoomEventWith("data", Nested(static_cast<int>(kMaxDepth) - 2)),
        SetValue(Nested(static_cast<int>(kMaxDepth) - 4)),
        SetValue(Nested(static_cast<int>(kMaxDepth) - 3)),
        // code as int8 5 and int16 300: msgpack reads a non-negative signed form as unsigned
        Arr({Uint(41), Uint(1), Map({{"code", std::string("\xd0\x05", 2)}, {"to", Uint(0)}})}),
        Arr({Uint(41), Uint(1), Map({{"code", std::string("\xd1\x01\x2c", 3)}, {"to", Uint(0)}})}),
        Arr({Uint(41), Uint(1), Map({{"code", std::string("\xd0\xfb", 2)}, {"to", Uint(0)}})}),
        RoomEventWith("data", std::string("\xca\x3f\xc0\x00\x00", 5)),  // 1.5f
        RoomEventWith("data", std::string("\xca\x7f\xc0\x00\x00", 5)),  // a NaN float
        RoomEventWith("data", std::string("\xd4\x01\x00", 3)),          // an extension
        RoomEventWith("data", std::string("\xc1", 1)),                  // never used
        RoomEventWith("data", Map({{"a", Uint(1)}, {"b", Uint(2)}, {"a", Uint(3)}})),
        RoomEventWith("actors",
                      Arr({Uint(1), std::string("\xcf\x00\x00\x00\x00\x00\x00\x00\x02", 9)})),
        Arr({Uint(24), Uint(1), Map({})}),
    };
    std::vector<std::pair<std::string, std::string>> wide;
    // The remainder makes entry 39 a second "k0", so the repeated key is the first of 40 and the
    // last.
    for (std::size_t i = 0; i < 40; ++i) wide.emplace_back("k" + std::to_string(i % 39), Uint(1));
    std::vector<std::string> cases(std::begin(forms), std::end(forms));
    cases.push_back(RoomEventWith("data", Map(wide)));  // a key twice among many
    // Without its last entry the map has 39 different keys, which tells a repeated key apart from
    // a map that is merely large.
    wide.pop_back();
    cases.push_back(RoomEventWith("data", Map(wide)));
    for (const std::string& bytes : cases) {
        std::string error, viewError;
        const std::optional<Message> decoded = Decode(bytes, &error);
        MessageView view;
        // A disagreement prints both reasons, and the one left blank belongs to the decoder that
        // accepted.
        EXPECT_EQ(DecodeInPlace(bytes, &view, &viewError), decoded.has_value())
            << error << " / " << viewError;
        if (decoded) {
            // Agreeing to accept is not enough: the values read must be the same too.
            EXPECT_EQ(ToMessage(view).body, decoded->body);
        }
    }
}

// A push of changes names its paths as texts, or none; a listener's request says on or off.
TEST(NetMessage, ChangesNameTheirPathsAsTextsOrNone) {
    std::string error;
    // A push without paths is valid, so that field is optional, while the last bad case below
    // shows that a listener's request must have its "on".
    for (const Message& sent :
         {Message{MessageKind::DbChanged, 0, {{"paths", Json::array({"a/b", "c"})}}},
          Message{MessageKind::DbChanged, 0, Json::object()},
          Message{MessageKind::DbListen, 4, {{"session", 2u}, {"on", true}}}}) {
        const std::optional<Message> got = Decode(Encode(sent), &error);
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(got->body, sent.body);
    }
    // The second case is wrong in its second item, and the reason must name that item, counted
    // from zero: paths[1].
    const std::pair<std::string, const char*> bad[] = {
        {Arr({Uint(17), Uint(0), Map({{"paths", Str("a")}})}), "not an array"},
        {Arr({Uint(17), Uint(0), Map({{"paths", Arr({Str("a"), Uint(1)})}})}), "paths[1]"},
        {Arr({Uint(17), Uint(0), Map({{"paths", Arr({Str("\xc0\xaf")})}})}), "not UTF-8"},
        {Arr({Uint(20), Uint(1), Map({{"session", Uint(1)}})}), "on"},
    };
    for (const auto& [bytes, reason] : bad) {
        EXPECT_FALSE(Decode(bytes, &error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << reason << ": " << error;
    }
}

TEST(NetMessage, AFieldKeptRawIsPassedOnAsItCame) {
    // 1e300 is too large for a 32-bit float, so the raw bytes hold a float of each width: 0.5 fits
    // in 32 bits.
    const Json data = Json::array({nullptr, -2, 0.5, 1e300, "t", {{"k", Json::array({true})}}});
    const Message sent{MessageKind::RoomRaiseEvent, 3, {{"code", 7u}, {"to", 0u}, {"data", data}}};
    std::string error;
    const std::optional<Message> got = Decode(Encode(sent), &error, &KeepEveryValue);
    ASSERT_TRUE(got) << error;
    // A field kept raw is left out of the body, yet Has still finds it, so code that asks whether
    // a field came need not know how it was kept.
    EXPECT_FALSE(got->body.contains("data"));
    ASSERT_TRUE(got->Raw("data"));
    EXPECT_TRUE(got->Has("data"));
    EXPECT_EQ(DecodeValue(*got->Raw("data")), data);
    // The bytes are those the sender wrote, not merely an encoding of an equal value.
    EXPECT_EQ(*got->Raw("data"), EncodeValue(data));
    // Sent on with its raw field, it is the message it was (its fields in another order).
    EXPECT_EQ(Encode(*got).size(), Encode(sent).size());
    // Decoded without a keep function, the raw field returns to the body as values, so the whole
    // body can be compared.
    EXPECT_EQ(Decode(Encode(*got), nullptr)->body, sent.body);

    // A required field may be the raw one, and a field not of type Value is never raw.
    const Message stream{MessageKind::RoomSendStream, 0, {{"records", Json::array({1})}}};
    const std::optional<Message> records = Decode(Encode(stream), &error, &KeepEveryValue);
    ASSERT_TRUE(records) << error;
    EXPECT_TRUE(records->Raw("records"));
    const std::optional<Message> get =
        Decode(Encode(Message{MessageKind::DbGet, 1, {{"session", 1u}, {"path", "/a"}}}), &error,
               &KeepEveryValue);
    ASSERT_TRUE(get) << error;
    // The path is text, so it is in the body even though KeepEveryValue says yes to whatever it is
    // asked.
    EXPECT_TRUE(get->raw.empty());
    EXPECT_FALSE(DecodeValue("\xc1"));
    // DecodeValue takes exactly one value: a second one behind it makes the input bad instead of
    // being left unread.
    EXPECT_FALSE(DecodeValue(EncodeValue(1) + EncodeValue(2)));
}

// What the relay writes field by field is the message Encode writes from the same fields,
// with large numbers, long texts and raw values, whatever the writer's first guess of size.
TEST(NetMessage, AMessageWrittenFieldByFieldIsTheOneEncodeWrites) {
    const Json data = Json::array({0.5, "x", Json::object({{"k", nullptr}})});
    const std::string longName(300, 'n');
    struct Case {
        MessageKind kind;
        std::uint64_t request, sender;
        std::string name;
        Json raw;  // null: no raw field
    };
    // The senders need number forms of different widths: 1 fits in one byte, 70000 needs four
    // bytes, and the largest 64-bit number needs eight. The name of 300 bytes needs a two-byte
    // length.
    const Case cases[] = {
        {MessageKind::RoomEvent, 0, 1, "", data},
        {MessageKind::RoomEvent, 0, 0xffffffffffffffffu, "", nullptr},
        {MessageKind::RoomObjectMessage, 9, 70000, longName, data},
        {MessageKind::RoomStreamRecords, 0, 3, "", Json::array({Json::array({1, data})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Message expected{c.kind, c.request, {{"sender", c.sender}}};
        const bool named = c.kind == MessageKind::RoomObjectMessage;
        const char* rawName = c.kind == MessageKind::RoomStreamRecords ? "records"
                              : named                                  ? "args"
                                                                       : "data";
        if (c.kind == MessageKind::RoomEvent) expected.body["code"] = 7u;
        if (named) {
            expected.body["object"] = 5u;
            expected.body["name"] = c.name;
        }
        if (!c.raw.is_null()) expected.body[rawName] = c.raw;

        // The number of fields is given at the start because a map's header comes before its
        // entries. It must match the calls that follow: a RoomEvent without data writes two
        // fields, sender and code, and a RoomObjectMessage writes four.
        MessageWriter writer(c.kind, c.request, expected.body.size());
        writer.Uint("sender", c.sender);
        if (c.kind == MessageKind::RoomEvent) writer.Uint("code", 7);
        if (named) writer.Uint("object", 5).Text("name", c.name);
        // Raw takes a value already encoded; a null in the case means that the field is not
        // written at all.
        if (!c.raw.is_null()) writer.Raw(rawName, EncodeValue(c.raw));
        // Finish takes the writer as an rvalue, so the writer is used up here.
        const std::string written = std::move(writer).Finish();

        std::string error;
        const std::optional<Message> got = Decode(written, &error);
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(got->kind, c.kind);
        EXPECT_EQ(got->request, c.request);
        EXPECT_EQ(got->body, expected.body);
        // Json orders its keys by name while the writer keeps the order of the calls, so the bytes
        // may differ. Equal sizes still show that the writer chose forms as short as those of
        // Encode.
        EXPECT_EQ(written.size(), Encode(expected).size());
    }
}

}  // namespace
}  // namespace engine::net

namespace engine::net {
namespace {

// A record is a pair of an unsigned id and any value. The function passed in is given the id and
// says whether the pair stays.
TEST(NetMessage, RawStreamRecordsKeepThePairsTheirOwnerMaySend) {
    const Json records = Json::array({Json::array({1u, Json::array({0.5, 2})}),
                                      Json::array({2u, "b"}), Json::array({3u, nullptr})});
    const std::string bytes = EncodeValue(records);
    const auto all = KeepRawRecords(bytes, [](std::uint64_t) { return true; });
    ASSERT_TRUE(all);
    EXPECT_EQ(all->bytes, bytes) << "kept whole, the bytes themselves";
    EXPECT_EQ(all->kept, 3u);
    const auto odd = KeepRawRecords(bytes, [](std::uint64_t id) { return id % 2 == 1; });
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->kept, 2u);
    EXPECT_EQ(odd->dropped, 1u);
    // Dropping record 2 leaves two of three, so the array's count has to be written anew; with the
    // old count the bytes would not decode.
    EXPECT_EQ(DecodeValue(odd->bytes), Json::array({records[0], records[2]}));

    // These are, in order, no array, an item that is no pair, a pair one short, a pair one over, a
    // negative id and an id given as text.
    const Json notRecords[] = {Json::object(),
                               Json::array({1u}),
                               Json::array({Json::array({1u})}),
                               Json::array({Json::array({1u, 2, 3})}),
                               Json::array({Json::array({-1, 2})}),
                               Json::array({Json::array({"1", 2})})};
    // The function passed in keeps every id, so a refusal can only come from the form of the
    // records.
    for (const Json& value : notRecords)
        EXPECT_FALSE(KeepRawRecords(EncodeValue(value), [](std::uint64_t) { return true; }))
            << value.dump();
    EXPECT_FALSE(KeepRawRecords(bytes + "\x01", [](std::uint64_t) { return true; }));
}

// The relay's own filter of stream records, into a buffer it keeps: what the decoded
// filter keeps, byte for byte, whatever the buffer held before; many records (a longer
// array's header) and bad forms alike.
TEST(NetMessage, StreamRecordsKeptInPlaceAreTheOnesTheFilterKeeps) {
    Json many = Json::array();
    // Forty records need the array header with two count bytes, where the three records above fit
    // in a one-byte header.
    for (std::uint64_t id = 0; id < 40; ++id) many.push_back(Json::array({id, 0.25 * id}));
    const Json inputs[] = {
        Json::array({Json::array({1u, Json::array({0.5, 2})}), Json::array({2u, "b"}),
                     Json::array({3u, nullptr})}),
        many,
        Json::array(),
        Json::object(),
        Json::array({Json::array({1u})}),
        Json::array({Json::array({1u, 2, 3})}),
        Json::array({Json::array({-1, 2})}),
    };
    // On the forty records the second and third functions keep 20 each, which still needs the long
    // header, while the last keeps none and brings it down to the single byte of an empty array.
    const std::function<bool(std::uint64_t)> keeps[] = {
        [](std::uint64_t) { return true; }, [](std::uint64_t id) { return id % 2 == 1; },
        [](std::uint64_t id) { return id < 20; }, [](std::uint64_t) { return false; }};
    // One buffer serves all the cases and starts with text in it, so a filter that appended to it,
    // or left a longer old result's tail, would fail the comparison.
    std::string out = "left over from before";
    for (const Json& input : inputs)
        for (const auto& keep : keeps) {
            const std::string bytes = EncodeValue(input);
            const std::optional<KeptRecords> expected = KeepRawRecords(bytes, keep);
            RecordCounts counts;
            ASSERT_EQ(KeepRecordsInPlace(bytes, keep, &out, &counts), expected.has_value())
                << input.dump();
            // For refused input nothing is expected of the buffer or the counts.
            if (!expected) continue;
            EXPECT_EQ(out, expected->bytes) << input.dump();
            EXPECT_EQ(counts.kept, expected->kept);
            EXPECT_EQ(counts.dropped, expected->dropped);
        }
    RecordCounts counts;
    // A byte behind a valid array makes the whole input bad, even though each record in it is
    // good.
    EXPECT_FALSE(KeepRecordsInPlace(EncodeValue(many) + "\x01", keeps[0], &out, &counts));
}

}  // namespace
}  // namespace engine::net
