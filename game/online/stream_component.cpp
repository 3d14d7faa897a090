#include "game/online/stream_component.h"

#include <charconv>

#include "engine/core/log.h"

namespace tharnvale {

namespace {

std::string Text(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Text(const engine::Vector3& v) {
    return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")";
}

std::string Join(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

}  // namespace

void StreamComponent::LogCall(std::string_view call, const std::string& args) {
    ++callCount_;
    lastCall_ = std::string(call);
    engine::Log::Info("StreamComponent " + guid_ + ": " + lastCall_ + (args.empty() ? "" : " ") +
                      args);
}

void StreamComponent::SetTransformValues(const engine::Vector3& position,
                                         const engine::Quaternion& rotation) {
    position_ = position;
    rotation_ = rotation;
}

void StreamComponent::SetAnimatorAxis(float vert, float hor) {
    axes_ = {vert, hor};
}

void StreamComponent::SetColliderHeight(const engine::Vector2& centreAndHeight) {
    colliderHeight_ = centreAndHeight;
}

void StreamComponent::SetGUID(const std::string& guid) {
    guid_ = guid;
    LogCall("SetGUID", guid);
}

void StreamComponent::TransferOwnerForMine(engine::Action<>) {
    LogCall("TransferOwnerForMine");
}

void StreamComponent::ExecuteAttack(int attackNum) {
    LogCall("ExecuteAttack", std::to_string(attackNum));
}

void StreamComponent::ExecuteSprintAttack() {
    LogCall("ExecuteSprintAttack");
}

void StreamComponent::ExecuteDodgeAttack() {
    LogCall("ExecuteDodgeAttack");
}

void StreamComponent::ExecuteSealedSpell(int number) {
    LogCall("ExecuteSealedSpell", std::to_string(number));
}

void StreamComponent::PrepareNuke() {
    LogCall("PrepareNuke");
}

void StreamComponent::ShotNuke(const engine::Vector3& start, const engine::Vector3& forward) {
    LogCall("ShotNuke", Text(start) + " " + Text(forward));
}

void StreamComponent::ExecuteParry() {
    LogCall("ExecuteParry");
}

void StreamComponent::SendBlock(bool enabled) {
    LogCall("SendBlock", enabled ? "true" : "false");
}

void StreamComponent::ExecuteRoll(float forward, float side) {
    LogCall("ExecuteRoll", Text(forward) + " " + Text(side));
}

void StreamComponent::DisBalanced(float strength, bool forward) {
    LogCall("DisBalanced", Text(strength) + (forward ? " true" : " false"));
}

void StreamComponent::WallBreak() {
    LogCall("WallBreak");
}

void StreamComponent::SendFalling() {
    LogCall("SendFalling");
}

void StreamComponent::SendLanding() {
    LogCall("SendLanding");
}

void StreamComponent::HardLanding() {
    LogCall("HardLanding");
}

void StreamComponent::RotateWhenMoving(float angleComparison) {
    LogCall("RotateWhenMoving", Text(angleComparison));
}

void StreamComponent::CastSpell(int id) {
    LogCall("CastSpell", std::to_string(id));
}

void StreamComponent::RealiseSpell(int id, const engine::Vector3& localPosition,
                                   const engine::Quaternion&) {
    LogCall("RealiseSpell", std::to_string(id) + " " + Text(localPosition));
}

void StreamComponent::ArmRealiseSpell(int id) {
    LogCall("ArmRealiseSpell", std::to_string(id));
}

void StreamComponent::ExecuteHealing() {
    LogCall("ExecuteHealing");
}

void StreamComponent::ChangedCurrentPercentHp(float percent) {
    LogCall("ChangedCurrentPercentHp", Text(percent));
}

void StreamComponent::Death() {
    LogCall("Death");
}

void StreamComponent::Ressurection() {
    LogCall("Ressurection");
}

void StreamComponent::Resed() {
    LogCall("Resed");
}

void StreamComponent::SetWear(int id, int state) {
    LogCall("SetWear", std::to_string(id) + " " + std::to_string(state));
}

void StreamComponent::SetWeapon(int id, int state) {
    LogCall("SetWeapon", std::to_string(id) + " " + std::to_string(state));
}

void StreamComponent::UnEquipWear(int slotIndex) {
    LogCall("UnEquipWear", std::to_string(slotIndex));
}

void StreamComponent::UnEquipWeapon() {
    LogCall("UnEquipWeapon");
}

void StreamComponent::SimpleDamage(const std::string& target, int damage, int disbalance,
                                   const engine::Vector3&) {
    LogCall("SimpleDamage",
            target + " " + std::to_string(damage) + " " + std::to_string(disbalance));
}

void StreamComponent::Damage(const std::string& target, int damage, int disbalance,
                             int impactEffect, const engine::Vector3&) {
    LogCall("Damage", target + " " + std::to_string(damage) + " " + std::to_string(disbalance) +
                          " " + std::to_string(impactEffect));
}

void StreamComponent::SetCollisionEffect(const std::string& guid, int collisedPrefabId) {
    LogCall("SetCollisionEffect", guid + " " + std::to_string(collisedPrefabId));
}

void StreamComponent::SendLockTarget(const std::string& guid) {
    LogCall("SendLockTarget", guid);
}

void StreamComponent::SendDefence(const std::vector<int>& newdef) {
    LogCall("SendDefence", Join(newdef));
}

void StreamComponent::AddStackStatus(int metaID, int indexDefine) {
    LogCall("AddStackStatus", std::to_string(metaID) + " " + std::to_string(indexDefine));
}

void StreamComponent::ManaBurn(int val) {
    LogCall("ManaBurn", std::to_string(val));
}

void StreamComponent::SendRestore(const std::vector<int>& restore) {
    LogCall("SendRestore", Join(restore));
}

void StreamComponent::SimpleDamageAsOther(const std::string& sender, int damage, int disbalance,
                                          const engine::Vector3&) {
    LogCall("SimpleDamageAsOther",
            sender + " " + std::to_string(damage) + " " + std::to_string(disbalance));
}

void StreamComponent::AddHate(const std::string& sender, int val) {
    LogCall("AddHate", sender + " " + std::to_string(val));
}

void StreamComponent::SyncEvent(int globalIndex, const std::string& v) {
    LogCall("SyncEvent", std::to_string(globalIndex) + " " + v);
}

void StreamComponent::WillBeDestroyed() {
    LogCall("WillBeDestroyed");
}

void StreamComponent::SecondPassAfterGUID() {
    LogCall("SecondPassAfterGUID");
}

void StreamComponent::CanBeUsedAsMine() {
    LogCall("CanBeUsedAsMine");
}

void StreamComponent::AnswerTo(std::uint64_t actor, StreamCall call, const StreamCallArgs&) {
    LogCall(std::string(StreamCallName(call)), "to actor " + std::to_string(actor));
}

void StreamComponent::GrantTakeover(std::uint64_t actor, const std::string& nickname) {
    LogCall("AnswerTransfer", "true to actor " + std::to_string(actor) + " " + nickname);
}

void StreamComponent::RefuseTakeover(std::uint64_t actor) {
    LogCall("AnswerTransfer", "false to actor " + std::to_string(actor));
}

void StreamComponent::CallSetSide() {
    LogCall("SetSide");
}

void StreamComponent::GetDefence() {
    LogCall("GetDefence");
}

void StreamComponent::GetStatsAI() {
    LogCall("GetStatsAI");
}

void StreamComponent::DropTarget() {
    LogCall("DropTarget");
}

void StreamComponent::SetGlobalProgress(int progress) {
    LogCall("SetGlobalProgress", std::to_string(progress));
}

void StreamComponent::SendReadyBF(int index) {
    LogCall("SendReadyBF", std::to_string(index));
}

void StreamComponent::Restore(const std::string& target, const std::vector<int>& restore,
                              int effect) {
    LogCall("Restore", target + " " + Join(restore) + " " + std::to_string(effect));
}

}  // namespace tharnvale
