#pragma once
// How a stream's calls and records cross the room: a call is one object message named by
// its number in decimal ("27"), its arguments a list in the call's order; a record is the
// list of the owner's 11 floats. Decoding checks everything that can be checked without
// the characters: the number names a call, the count and type of every argument, finite
// numbers, movement axes within -1..1, amounts within 0 to a cap, lengths of ids, texts and
// arrays. Anything else is
// refused whole with a one-line reason; nothing half-decoded comes out.
//
// A request that a peer passes on to the stream's new owner travels as
// {"asker": ACTOR, "args": [...]}: the actor who asked first, with the arguments it sent.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "game/online/stream_calls.h"

namespace tharnvale {

// Longest character id and event kind a call may carry, in bytes.
inline constexpr std::size_t kMaxStreamText = 64;
// Longest stat array ("SetDefence", "Restore", "SendRestore") and hate list ("SetState").
inline constexpr std::size_t kMaxStatArray = 4;
inline constexpr std::size_t kMaxHateList = 32;
// Largest damage, stagger, mana burn, hate or restore a call may carry.
inline constexpr int kMaxStreamAmount = 1000000;

// The argument kinds of a call, one letter each in order: f float, a movement axis
// (a float within -1..1), i int, n amount (an int of 0 to kMaxStreamAmount), b bool,
// s text, v vector, q rotation, I int array, N array of amounts, S text array.
std::string_view StreamCallSignature(StreamCall call);

std::string StreamMessageName(StreamCall call);
nlohmann::json EncodeStreamArgs(StreamCall call, const StreamCallArgs& args);

struct DecodedStreamCall {
    StreamCall call{};
    StreamCallArgs args;
    std::uint64_t passedOnFor = 0;  // the original asker of a request passed on; 0 when none
};
// Null with *error naming what is wrong (and the value) when the message is not a call.
std::optional<DecodedStreamCall> DecodeStreamCall(const std::string& name,
                                                  const nlohmann::json& args, std::string* error);
nlohmann::json PassedOnArgs(std::uint64_t asker, const nlohmann::json& args);

// The owner's continuous state: position, rotation (x, y, z, w), forward and side axes,
// collider centre height and height.
struct StreamRecord {
    engine::Vector3 position{0, -999, 0};
    engine::Quaternion rotation{0, 0, 0, 0};
    engine::Vector2 axes{0, 0};
    engine::Vector2 collider{0, 0};
};
// Position 3, rotation 4, axes 2, collider 2.
inline constexpr std::size_t kStreamRecordFloats = 11;

nlohmann::json EncodeStreamRecord(const StreamRecord& record);
std::optional<StreamRecord> DecodeStreamRecord(const nlohmann::json& record, std::string* error);

}  // namespace tharnvale
