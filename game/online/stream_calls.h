#pragma once
// The table of every call a character's stream carries between peers, numbered: a call
// crosses the wire as its number and its arguments in order, never as a name. Calls that
// share a name but not their arguments ("SetGUID", "SetSide", "GetDefence") are numbered
// apart, the asking form (a player) and the answering form (a value). Numbers are part of
// the wire: append, never renumber.
//
// Direction says who may send it: the stream's owner to everyone else, the owner to the one
// player who asked, or anyone else to the owner.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace tharnvale {

enum class StreamCall : std::uint8_t {
    RotateWhenMoving = 1,
    SendBlock = 2,
    WallBreak = 3,
    ExecuteRoll = 4,
    ExecuteAttack = 5,
    ExecuteSealedSpell = 6,
    ExecuteSprintAttack = 7,
    ExecuteDodgeAttack = 8,
    UnEquipWeapon = 9,
    ExecuteParry = 10,
    UnEquipWear = 11,
    SetWear = 12,
    SetWeapon = 13,
    PrepareNuke = 14,
    ShotNuke = 15,
    SetCollisionEffect = 16,
    CastSpell = 17,
    RealiseSpell = 18,
    ArmRealiseSpell = 19,
    SimpleDamage = 20,
    Damage = 21,
    DisBalanced = 22,
    ChangedCurrentPercentHp = 23,
    Ressurection = 24,
    Resed = 25,
    Death = 26,
    SendLockTarget = 27,
    SendFalling = 28,
    HardLanding = 29,
    SendLanding = 30,
    ExecuteHealing = 31,
    WillBeDestroyed = 32,
    SetDefence = 33,
    Restore = 34,
    SyncEvent = 35,
    SendReadyBF = 36,
    AddStackStatus = 37,
    DropTarget = 38,
    ManaBurn = 39,
    SimpleDamageAsOther = 40,
    AddHate = 41,
    SendRestore = 42,
    SetGlobalProgress = 43,
    SetGUIDAsk = 44,  // "SetGUID" (player asking)
    SetGUID = 45,     // "SetGUID" (string character id)
    SetSideAsk = 46,  // "SetSide" (player asking)
    SetSide = 47,     // "SetSide" (bool ally)
    GetDefence = 48,  // "GetDefence" (player asking)
    GetStatsAI = 49,
    SetState = 50,
    CanBeUsedFromOther = 51,
    AnswerTransfer = 52,
};

enum class StreamDirection : std::uint8_t {
    OwnerToOthers,  // a broadcast of the owner's action
    OwnerToOne,     // the owner's answer to the player who asked
    OwnerToAny,  // either: broadcast, or an answer to one player ("SendLockTarget", "SetDefence")
    ToOwner,     // a request for the owner to apply
};

// The call's name as players' logs show it ("SetGUID" for both of its forms).
std::string_view StreamCallName(StreamCall call);
StreamDirection StreamCallDirection(StreamCall call);
// Null for a number that names no call.
std::optional<StreamCall> StreamCallFromNumber(std::uint64_t number);

// A call's arguments, decoded and checked, in the order of the call's signature within each
// kind: a call of (string, int, int, vector) has strings[0], ints[0..1], vectors[0]. A
// "player asking" is not an argument: the receiver learns the asker from the room's stamp.
struct StreamCallArgs {
    std::vector<std::string> strings;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<engine::Vector3> vectors;
    std::optional<engine::Quaternion> rotation;
    std::optional<bool> flag;
    // The int arrays of "SetDefence", "Restore", "SendRestore" and "SetState"'s hate values.
    std::vector<int> intArray;
    // "SetState"'s hate ids.
    std::vector<std::string> stringArray;
};

// Who sent a call, as the room stamped it.
struct StreamSender {
    std::uint64_t actor = 0;
    std::string nickname;  // the sender's main character id
    bool isMaster = false;
    bool ownsStream = false;  // owned the stream when it sent (as far as this peer knows)
};

}  // namespace tharnvale
