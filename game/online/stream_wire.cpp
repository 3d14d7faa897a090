/*
 * Turns calls and records into JSON and back, with one table of signatures steering both
 * directions. EncodeStreamArgs walks a call's letters and takes the next value of each kind;
 * DecodeStreamCall finds the call by its number, unwraps a passed-on request and walks the same
 * letters through ReadArgument. Limits are applied only when decoding, so an encoded call can
 * still be refused by its receiver. Records skip the table and rely on a fixed order of floats.
 * Nothing is kept between calls.
 */
#include "game/online/stream_wire.h"

#include <cmath>
#include <limits>

namespace tharnvale {
namespace {

using Json = nlohmann::json;

// In number order, from 1, as the call table.
constexpr std::string_view kSignatures[] = {
    "f",      // RotateWhenMoving
    "b",      // SendBlock
    "",       // WallBreak
    "aa",     // ExecuteRoll
    "i",      // ExecuteAttack
    "i",      // ExecuteSealedSpell
    "",       // ExecuteSprintAttack
    "",       // ExecuteDodgeAttack
    "",       // UnEquipWeapon
    "",       // ExecuteParry
    "i",      // UnEquipWear
    "ii",     // SetWear
    "ii",     // SetWeapon
    "",       // PrepareNuke
    "vv",     // ShotNuke
    "si",     // SetCollisionEffect
    "i",      // CastSpell
    "ivq",    // RealiseSpell
    "i",      // ArmRealiseSpell
    "snnv",   // SimpleDamage
    "snniv",  // Damage
    "fb",     // DisBalanced
    "f",      // ChangedCurrentPercentHp
    "",       // Ressurection
    "",       // Resed
    "",       // Death
    "s",      // SendLockTarget
    "",       // SendFalling
    "",       // HardLanding
    "",       // SendLanding
    "",       // ExecuteHealing
    "",       // WillBeDestroyed
    "I",      // SetDefence
    "sNi",    // Restore
    "is",     // SyncEvent
    "i",      // SendReadyBF
    "ii",     // AddStackStatus
    "",       // DropTarget
    "n",      // ManaBurn
    "snnv",   // SimpleDamageAsOther
    "sn",     // AddHate
    "N",      // SendRestore
    "i",      // SetGlobalProgress
    "",       // SetGUIDAsk
    "s",      // SetGUID
    "",       // SetSideAsk
    "b",      // SetSide
    "",       // GetDefence
    "",       // GetStatsAI
    "nfSH",   // SetState
    "",       // CanBeUsedFromOther
    "b",      // AnswerTransfer
};
// Catches a missing or extra row when a call is added, but only by the count: two rows in the
// wrong order still build.
static_assert(std::size(kSignatures) == static_cast<std::size_t>(StreamCall::AnswerTransfer));

// Texts that may be empty: an unknown NPC's id answered, an event's kind.
bool MayBeEmpty(StreamCall call) {
    return call == StreamCall::SetGUID || call == StreamCall::SyncEvent;
}

// Keeps warnings short whatever a peer sends: a text of 100 bytes becomes 37 bytes and three dots,
// 40 in all.
std::string Shown(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

Json Floats(std::initializer_list<float> values) {
    Json out = Json::array();
    for (float v : values) out.push_back(v);
    return out;
}

// The range is tested as a double, before narrowing: 1e300 is finite as a double but has no float
// value. Whole numbers are accepted too, so 3 reads as 3.0. On failure *out is untouched.
bool ReadFloat(const Json& v, float* out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    *out = static_cast<float>(d);
    return true;
}

// The unsigned case goes first because the library also counts unsigned values as integers, and
// reading a huge one as int64 would wrap: 18446744073709551615 would pass as -1. Both branches
// compare in 64 bits before narrowing. A number stored as a float, such as 5.0, is refused.
bool ReadInt(const Json& v, int* out) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        *out = static_cast<int>(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    *out = static_cast<int>(i);
    return true;
}

// Damage, stagger, mana, hate and restored points: never below nothing, and within what
// any hit or spell of the game reaches many times over.
bool IsAmount(int value) {
    return value >= 0 && value <= kMaxStreamAmount;
}

// A hate value: the rank of an arrival no one has hurt the NPC for yet (0, -1, -2 ... one
// less for every entry before it), grown by the damage it takes.
bool IsHateValue(int value) {
    // kMaxHateList is unsigned, so it is cast before the minus; negated as it is, it would become
    // a huge positive number. In a full list of 32 the last rank is -31, just inside the bound.
    return value >= -static_cast<int>(kMaxHateList) && value <= kMaxStreamAmount;
}

// The exact length is checked before any indexing, and out must have room for count floats. A
// failure midway leaves the earlier ones written, so callers must discard the buffer.
bool ReadFloats(const Json& v, std::size_t count, float* out) {
    if (!v.is_array() || v.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadFloat(v[i], &out[i])) return false;
    return true;
}

// The limit counts bytes, not characters: 40 letters of two bytes each are 80 bytes and too long.
// The text is read by reference, so an overlong one is never copied.
bool ReadText(const Json& v, bool mayBeEmpty, std::string* out) {
    if (!v.is_string()) return false;
    const auto& text = v.get_ref<const std::string&>();
    if (text.size() > kMaxStreamText || (text.empty() && !mayBeEmpty)) return false;
    *out = text;
    return true;
}

// What one argument must be, for the warning.
const char* KindName(char kind) {
    // The limits in these texts are written out by hand; change them together with kMaxStreamText,
    // kMaxStreamAmount and kMaxHateList.
    switch (kind) {
        case 'f':
            return "a finite float";
        case 'a':
            return "an axis within -1..1";
        case 'i':
            return "an int";
        case 'n':
            return "an amount of 0 to 1000000";
        case 'b':
            return "a bool";
        case 's':
            return "an id of 1 to 64 bytes";
        case 'v':
            return "a vector of 3 finite floats";
        case 'q':
            return "a rotation of 4 finite floats";
        case 'I':
            return "an int array of the call's length";
        case 'N':
            return "an array of amounts of 0 to 1000000, of the call's length";
        case 'H':
            return "an array of hate values of -32 to 1000000, of the call's length";
        case 'S':
            return "an id array of the call's length";
        default:
            return "?";
    }
}

// Each value is appended to the list of its type, so a reader finds it by its order within that
// type: "snnv" fills strings[0], ints[0], ints[1] and vectors[0]. When it returns false, out may
// already hold earlier arguments and must be thrown away.
bool ReadArgument(StreamCall call, char kind, const Json& v, StreamCallArgs* out) {
    switch (kind) {
        case 'f':
        case 'a': {
            float f = 0;
            if (!ReadFloat(v, &f) || (kind == 'a' && (f < -1.0f || f > 1.0f))) return false;
            out->floats.push_back(f);
            return true;
        }
        case 'i':
        case 'n': {
            int i = 0;
            if (!ReadInt(v, &i) || (kind == 'n' && !IsAmount(i))) return false;
            out->ints.push_back(i);
            return true;
        }
        case 'b':
            if (!v.is_boolean()) return false;
            // A single slot, not a list, so a signature can carry one bool at most. The same goes
            // for the rotation, the int array and the text array.
            out->flag = v.get<bool>();
            return true;
        case 's': {
            std::string text;
            if (!ReadText(v, MayBeEmpty(call), &text)) return false;
            out->strings.push_back(std::move(text));
            return true;
        }
        case 'v': {
            float f[3];
            if (!ReadFloats(v, 3, f)) return false;
            out->vectors.push_back({f[0], f[1], f[2]});
            return true;
        }
        case 'q': {
            float f[4];
            if (!ReadFloats(v, 4, f)) return false;
            out->rotation = engine::Quaternion{f[0], f[1], f[2], f[3]};
            return true;
        }
        case 'I':
        case 'N':
        case 'H': {
            // A hate list may be empty and hold up to 32 entries; a stat array needs 1 to 4.
            const std::size_t most = call == StreamCall::SetState ? kMaxHateList : kMaxStatArray;
            const std::size_t least = call == StreamCall::SetState ? 0 : 1;
            if (!v.is_array() || v.size() < least || v.size() > most) return false;
            for (const Json& e : v) {
                int i = 0;
                if (!ReadInt(e, &i) || (kind == 'N' && !IsAmount(i)) ||
                    (kind == 'H' && !IsHateValue(i)))
                    return false;
                out->intArray.push_back(i);
            }
            return true;
        }
        case 'S': {
            // The length is compared with the hate values only once all arguments are read, in
            // ReadArguments. Ids in a list may not be empty, whatever the call.
            if (!v.is_array() || v.size() > kMaxHateList) return false;
            for (const Json& e : v) {
                std::string text;
                if (!ReadText(e, false, &text)) return false;
                out->stringArray.push_back(std::move(text));
            }
            return true;
        }
        default:
            return false;
    }
}

// Returns false so that a check can refuse and give its reason in one statement; callers that want
// no reason may pass null.
bool Fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

// A null in place of the list is accepted only for a call without arguments, where it counts as an
// empty list.
bool ReadArguments(StreamCall call, const Json& args, StreamCallArgs* out, std::string* error) {
    const std::string_view signature = StreamCallSignature(call);
    if (!args.is_array() && !(args.is_null() && signature.empty()))
        return Fail(error, "arguments " + Shown(args) + " are not a list");
    const std::size_t count = args.is_array() ? args.size() : 0;
    // The count must match exactly before anything is indexed; surplus arguments are refused
    // rather than ignored.
    if (count != signature.size())
        return Fail(error,
                    std::to_string(count) + " arguments, not " + std::to_string(signature.size()));
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadArgument(call, signature[i], args[i], out))
            return Fail(error, "argument " + std::to_string(i + 1) + " " + Shown(args[i]) +
                                   " is not " + KindName(signature[i]));
    // Ids and values belong together by index. Two ids with one value pass their own checks, so
    // the mismatch has to be caught here.
    if (call == StreamCall::SetState && out->stringArray.size() != out->intArray.size())
        return Fail(error, "hate ids and values differ in length");
    return true;
}

}  // namespace

// Calls count from 1 and the table from 0: Damage is 21 and sits at index 20. The call must be a
// real one, since a value of 0, as in a fresh DecodedStreamCall, would index far outside the
// table.
std::string_view StreamCallSignature(StreamCall call) {
    return kSignatures[static_cast<std::size_t>(call) - 1];
}

std::string StreamMessageName(StreamCall call) {
    return std::to_string(static_cast<int>(call));
}

// Each value type has its own counter, and kinds stored in the same list share one. For Damage,
// "snniv", the two n take ints[0] and ints[1] and the i takes ints[2]. A missing value becomes a
// default, so the count always fits the signature, though the receiver may still refuse the value,
// such as an empty id.
Json EncodeStreamArgs(StreamCall call, const StreamCallArgs& args) {
    Json out = Json::array();
    std::size_t s = 0, i = 0, f = 0, v = 0;
    for (char kind : StreamCallSignature(call)) {
        switch (kind) {
            case 'f':
            case 'a':
                out.push_back(f < args.floats.size() ? args.floats[f] : 0.0f);
                ++f;
                break;
            case 'i':
            case 'n':
                out.push_back(i < args.ints.size() ? args.ints[i] : 0);
                ++i;
                break;
            case 'b':
                out.push_back(args.flag.value_or(false));
                break;
            case 's':
                out.push_back(s < args.strings.size() ? args.strings[s] : std::string());
                ++s;
                break;
            case 'v': {
                const engine::Vector3 p =
                    v < args.vectors.size() ? args.vectors[v] : engine::Vector3{};
                out.push_back(Floats({p.x, p.y, p.z}));
                ++v;
                break;
            }
            case 'q': {
                const engine::Quaternion q = args.rotation.value_or(engine::Quaternion{});
                out.push_back(Floats({q.x, q.y, q.z, q.w}));
                break;
            }
            case 'I':
            case 'N':
            case 'H':
                // Arrays go out whole, at whatever length they have; keeping within the receiver's
                // limits is up to the caller.
                out.push_back(args.intArray);
                break;
            case 'S':
                out.push_back(args.stringArray);
                break;
            default:
                break;
        }
    }
    return out;
}

// Works on a local result that is returned only after every check has passed, so values read
// before a failure never reach the caller.
std::optional<DecodedStreamCall> DecodeStreamCall(const std::string& name, const Json& args,
                                                  std::string* error) {
    std::uint64_t number = 0;
    // Three digits at most keep the number at 999 or less, so the sum below cannot overflow.
    bool digits = !name.empty() && name.size() <= 3;
    for (char c : name) {
        if (c < '0' || c > '9') digits = false;
        if (digits) number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Digits alone are not enough: the number must also belong to a call, so "0" or a number past
    // the last call ends here too.
    const std::optional<StreamCall> call = digits ? StreamCallFromNumber(number) : std::nullopt;
    if (!call) {
        Fail(error, "no call numbered '" + (name.size() > 16 ? name.substr(0, 16) : name) + "'");
        return std::nullopt;
    }
    DecodedStreamCall out;
    out.call = *call;
    // Points at the arguments to read: the message itself, or the inner list of a passed-on
    // request, without copying either.
    const Json* list = &args;
    // Plain arguments are never an object, so an object can only be a passed-on request. It must
    // hold exactly the two keys, and the asker may not be 0 because passedOnFor uses 0 for "not
    // passed on".
    if (args.is_object()) {
        const auto asker = args.find("asker");
        const auto inner = args.find("args");
        if (args.size() != 2 || asker == args.end() || inner == args.end() ||
            !asker->is_number_unsigned() || asker->get<std::uint64_t>() == 0) {
            Fail(error, "a passed-on request " + Shown(args) + " is {asker, args}");
            return std::nullopt;
        }
        if (StreamCallDirection(*call) != StreamDirection::ToOwner) {
            Fail(error, "only requests are passed on");
            return std::nullopt;
        }
        out.passedOnFor = asker->get<std::uint64_t>();
        // The inner value is not unwrapped again: a wrapper inside a wrapper fails in
        // ReadArguments as not being a list.
        list = &*inner;
    }
    if (!ReadArguments(*call, *list, &out.args, error)) return std::nullopt;
    return out;
}

// A null becomes an empty list, so the receiver always finds a list under "args". Asker 7 with
// ["a", 5] gives {"asker": 7, "args": ["a", 5]}.
Json PassedOnArgs(std::uint64_t asker, const Json& args) {
    return {{"asker", asker}, {"args", args.is_null() ? Json::array() : args}};
}

// The order is the format: 0 to 2 position, 3 to 6 rotation, 7 and 8 axes, 9 and 10 collider.
// DecodeStreamRecord reads by these indexes, so both must change together with
// kStreamRecordFloats.
Json EncodeStreamRecord(const StreamRecord& r) {
    return Floats({r.position.x, r.position.y, r.position.z, r.rotation.x, r.rotation.y,
                   r.rotation.z, r.rotation.w, r.axes.x, r.axes.y, r.collider.x, r.collider.y});
}

std::optional<StreamRecord> DecodeStreamRecord(const Json& record, std::string* error) {
    float f[kStreamRecordFloats];
    if (!ReadFloats(record, kStreamRecordFloats, f)) {
        Fail(error, "a record " + Shown(record) + " is not " + std::to_string(kStreamRecordFloats) +
                        " finite floats");
        return std::nullopt;
    }
    // Only the axes have a range. The other values need just be finite, so the all-zero rotation a
    // StreamRecord starts with is accepted.
    if (f[7] < -1.0f || f[7] > 1.0f || f[8] < -1.0f || f[8] > 1.0f) {
        Fail(error, "a record's axes " + Shown(Floats({f[7], f[8]})) + " are not within -1..1");
        return std::nullopt;
    }
    StreamRecord r;
    r.position = {f[0], f[1], f[2]};
    r.rotation = {f[3], f[4], f[5], f[6]};
    r.axes = {f[7], f[8]};
    r.collider = {f[9], f[10]};
    return r;
}

}  // namespace tharnvale
