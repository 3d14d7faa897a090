/*
 * Turns the number of a call into its name, its direction and its enumerator, from one table fixed
 * at compile time. The table is indexed by number minus one, so each lookup is a single array
 * access and no search is needed. That holds only while the rows stand in number order, which a
 * compile-time check keeps. The name and direction lookups take an enumerator and trust it to have
 * a row, while a raw number has to pass through the range check of StreamCallFromNumber first.
 */
#include "game/online/stream_calls.h"

#include <array>

namespace tharnvale {
namespace {

// The number is kept in the row although its place already gives it, so that the order check has
// something to compare the place with. Names need not be unique: rows 44 and 45 both read
// "SetGUID" and differ in direction, so a name cannot serve as a key back to a call.
struct CallRow {
    StreamCall call;
    std::string_view name;
    StreamDirection direction;
};

// In number order, from 1: a row's place is its number minus one.
constexpr CallRow kCalls[] = {
    {StreamCall::RotateWhenMoving, "RotateWhenMoving", StreamDirection::OwnerToOthers},
    {StreamCall::SendBlock, "SendBlock", StreamDirection::OwnerToOthers},
    {StreamCall::WallBreak, "WallBreak", StreamDirection::OwnerToOthers},
    {StreamCall::ExecuteRoll, "ExecuteRoll", StreamDirection::OwnerToOthers},
    {StreamCall::ExecuteAttack, "ExecuteAttack", StreamDirection::OwnerToOthers},
    {StreamCall::ExecuteSealedSpell, "ExecuteSealedSpell", StreamDirection::OwnerToOthers},
    {StreamCall::ExecuteSprintAttack, "ExecuteSprintAttack", StreamDirection::OwnerToOthers},
    {StreamCall::ExecuteDodgeAttack, "ExecuteDodgeAttack", StreamDirection::OwnerToOthers},
    {StreamCall::UnEquipWeapon, "UnEquipWeapon", StreamDirection::OwnerToOthers},
    {StreamCall::ExecuteParry, "ExecuteParry", StreamDirection::OwnerToOthers},
    {StreamCall::UnEquipWear, "UnEquipWear", StreamDirection::OwnerToOthers},
    {StreamCall::SetWear, "SetWear", StreamDirection::OwnerToOthers},
    {StreamCall::SetWeapon, "SetWeapon", StreamDirection::OwnerToOthers},
    {StreamCall::PrepareNuke, "PrepareNuke", StreamDirection::OwnerToOthers},
    {StreamCall::ShotNuke, "ShotNuke", StreamDirection::OwnerToOthers},
    {StreamCall::SetCollisionEffect, "SetCollisionEffect", StreamDirection::OwnerToOthers},
    {StreamCall::CastSpell, "CastSpell", StreamDirection::OwnerToOthers},
    {StreamCall::RealiseSpell, "RealiseSpell", StreamDirection::OwnerToOthers},
    {StreamCall::ArmRealiseSpell, "ArmRealiseSpell", StreamDirection::OwnerToOthers},
    {StreamCall::SimpleDamage, "SimpleDamage", StreamDirection::OwnerToOthers},
    {StreamCall::Damage, "Damage", StreamDirection::OwnerToOthers},
    {StreamCall::DisBalanced, "DisBalanced", StreamDirection::OwnerToOthers},
    {StreamCall::ChangedCurrentPercentHp, "ChangedCurrentPercentHp",
     StreamDirection::OwnerToOthers},
    {StreamCall::Ressurection, "Ressurection", StreamDirection::OwnerToOthers},
    {StreamCall::Resed, "Resed", StreamDirection::OwnerToOthers},
    {StreamCall::Death, "Death", StreamDirection::OwnerToOthers},
    {StreamCall::SendLockTarget, "SendLockTarget", StreamDirection::OwnerToAny},
    {StreamCall::SendFalling, "SendFalling", StreamDirection::OwnerToOthers},
    {StreamCall::HardLanding, "HardLanding", StreamDirection::OwnerToOthers},
    {StreamCall::SendLanding, "SendLanding", StreamDirection::OwnerToOthers},
    {StreamCall::ExecuteHealing, "ExecuteHealing", StreamDirection::OwnerToOthers},
    {StreamCall::WillBeDestroyed, "WillBeDestroyed", StreamDirection::OwnerToOthers},
    {StreamCall::SetDefence, "SetDefence", StreamDirection::OwnerToAny},
    {StreamCall::Restore, "Restore", StreamDirection::OwnerToOthers},
    {StreamCall::SyncEvent, "SyncEvent", StreamDirection::OwnerToOthers},
    {StreamCall::SendReadyBF, "SendReadyBF", StreamDirection::OwnerToOthers},
    {StreamCall::AddStackStatus, "AddStackStatus", StreamDirection::ToOwner},
    {StreamCall::DropTarget, "DropTarget", StreamDirection::ToOwner},
    {StreamCall::ManaBurn, "ManaBurn", StreamDirection::ToOwner},
    {StreamCall::SimpleDamageAsOther, "SimpleDamageAsOther", StreamDirection::ToOwner},
    {StreamCall::AddHate, "AddHate", StreamDirection::ToOwner},
    {StreamCall::SendRestore, "SendRestore", StreamDirection::ToOwner},
    {StreamCall::SetGlobalProgress, "SetGlobalProgress", StreamDirection::ToOwner},
    {StreamCall::SetGUIDAsk, "SetGUID", StreamDirection::ToOwner},
    {StreamCall::SetGUID, "SetGUID", StreamDirection::OwnerToOne},
    {StreamCall::SetSideAsk, "SetSide", StreamDirection::ToOwner},
    {StreamCall::SetSide, "SetSide", StreamDirection::OwnerToOne},
    {StreamCall::GetDefence, "GetDefence", StreamDirection::ToOwner},
    {StreamCall::GetStatsAI, "GetStatsAI", StreamDirection::ToOwner},
    {StreamCall::SetState, "SetState", StreamDirection::OwnerToOne},
    {StreamCall::CanBeUsedFromOther, "CanBeUsedFromOther", StreamDirection::ToOwner},
    {StreamCall::AnswerTransfer, "AnswerTransfer", StreamDirection::OwnerToOne},
};

// Compares each row's enumerator with its place plus one. SetSideAsk, number 46, has to sit at
// index 45. If SimpleDamage (20) and Damage (21) changed places, index 19 would hold 21 and the
// result would be false.
constexpr bool InNumberOrder() {
    for (std::size_t i = 0; i < std::size(kCalls); ++i)
        if (static_cast<std::size_t>(kCalls[i].call) != i + 1) return false;
    return true;
}
// It stops the build on a swapped, doubled or left out row inside the table. It sees only the rows
// that exist, so a call appended to the enumeration needs its row added at the end here as well.
static_assert(InNumberOrder(), "the call table is in number order, from 1, with no gap");

}  // namespace

// The call must be one of the named enumerators, as the index is not checked. The view points at a
// string literal and stays valid for the whole run.
std::string_view StreamCallName(StreamCall call) {
    return kCalls[static_cast<std::size_t>(call) - 1].name;
}

// The same precondition as for the name: a number from outside goes through StreamCallFromNumber
// before it gets here.
StreamDirection StreamCallDirection(StreamCall call) {
    return kCalls[static_cast<std::size_t>(call) - 1].direction;
}

std::optional<StreamCall> StreamCallFromNumber(std::uint64_t number) {
    // The test is made on the full 64 bits, before anything is narrowed: cast to the enumeration's
    // single byte, 257 would pass for call 1. Zero has to be turned away too, since number - 1
    // would wrap round to a huge index.
    if (number < 1 || number > std::size(kCalls)) return std::nullopt;
    return kCalls[number - 1].call;
}

}  // namespace tharnvale
