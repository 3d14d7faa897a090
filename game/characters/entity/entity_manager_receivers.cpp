// The actions that name a character by id: the player's equipment, spell and damage code
// calls them, and the room's remote calls arrive through them. Each finds the character and
// calls its operation; an id that is not registered is dropped without a word, since actions
// for characters not present on this device are normal in a room. Sends to other players
// belong to the characters' own overrides, not to these.

#include "game/characters/body/skin_component.h"
#include "game/characters/entity/entity_manager.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

namespace {

// Runs the action at once and at most once, before returning, which is why the callers' lambdas
// may capture their arguments by reference. It returns nothing, so the operations that hand back
// an object do their own lookup and give null for an unknown id.
template <class F>
void With(const EntityManager& manager, const std::string& guid, F&& action) {
    if (CharacterEntity* character = manager.GetCharacterEntity(guid)) action(*character);
}

}  // namespace

void EntityManager::ExecuteParry(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.Parry(); });
}

void EntityManager::ExecuteRoll(const std::string& guid, float forward, float side) {
    With(*this, guid, [&](CharacterEntity& c) { c.ExecuteRoll(forward, side); });
}

void EntityManager::ExecuteAttack(const std::string& guid, int attackNum) {
    With(*this, guid, [&](CharacterEntity& c) { c.ExecuteAttack(attackNum); });
}

void EntityManager::ExecuteSealedSpell(const std::string& guid, int attackNum) {
    With(*this, guid, [&](CharacterEntity& c) { c.CallSpecialSealed(attackNum); });
}

void EntityManager::ExecuteWallBreak(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.WallBreak(); });
}

void EntityManager::ExecuteSprintAttack(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.ExecuteSprintAttack(); });
}

void EntityManager::ExecuteDodgeAttack(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.ExecuteDodgeAttack(); });
}

void EntityManager::ExecuteBlock(const std::string& guid, bool enabled) {
    With(*this, guid, [&](CharacterEntity& c) { c.ExecuteBlock(enabled); });
}

void EntityManager::SetWeapon(const std::string& guid, std::uint32_t id, int state) {
    With(*this, guid, [&](CharacterEntity& c) { c.SetWeapon(id, state, false); });
}

// The percent goes through as given; no range is enforced at this level.
void EntityManager::HPChanged(const std::string& guid, float percent) {
    With(*this, guid, [&](CharacterEntity& c) { c.CurrentHpChange(percent); });
}

// Gives back no effect object. A caller that needs one uses RealiseSpell or ArmRealiseSpell, which
// return what the character made.
void EntityManager::ExecuteSpell(const std::string& guid, int id) {
    With(*this, guid, [&](CharacterEntity& c) { c.ExecuteCastSpell(id, nullptr); });
}

EffectObject* EntityManager::RealiseSpell(const std::string& guid, int id, const engine::Vector3& v,
                                          const engine::Quaternion& kyda) {
    // Null stands for an id that is not registered as well as for a null from the character
    // itself, so a caller cannot tell the two apart.
    CharacterEntity* character = GetCharacterEntity(guid);
    return character ? character->RealiseSpell(id, v, kyda) : nullptr;
}

EffectObject* EntityManager::ArmRealiseSpell(const std::string& guid, int id, bool sub) {
    CharacterEntity* character = GetCharacterEntity(guid);
    return character ? character->ArmRealiseSpell(id, sub) : nullptr;
}

void EntityManager::SetCollisionEffect(const std::string& guid, int collisedPrefabId) {
    With(*this, guid, [&](CharacterEntity& c) { c.CollisionEffect(collisedPrefabId); });
}

void EntityManager::SetCollisionOnMainEffect(int collisedPrefabId) {
    // Goes through the same lookup as any other id, so nothing happens while the player's
    // character is not registered.
    SetCollisionEffect(PlayerEntity::MainCharacterGUID(), collisedPrefabId);
}

void EntityManager::SetRestore(const std::string& guid, std::span<const int> values) {
    // The span only views the caller's values. It is passed on within this call, so the values
    // need to live no longer than the call as far as this method is concerned.
    With(*this, guid, [&](CharacterEntity& c) { c.Restore(values); });
}

void EntityManager::SetDamage(const std::string& guid, const std::string& sender, int damage,
                              int disBalance, const engine::Vector3& closedPoint) {
    // Only the character being hit is looked up. The sender travels on as a bare id, so damage
    // from a sender that is not registered here still reaches its target.
    With(*this, guid,
         [&](CharacterEntity& c) { c.GettedDamage(sender, damage, disBalance, closedPoint); });
}

void EntityManager::AddHate(const std::string& guid, const std::string& sender, int val) {
    // The first id is the character whose hate changes, the second the one it is directed at; as
    // with damage, the second is not checked against the registry.
    With(*this, guid, [&](CharacterEntity& c) { c.AddHateVal(sender, val); });
}

void EntityManager::SetDisbalance(const std::string& guid, float time, bool forward) {
    With(*this, guid, [&](CharacterEntity& c) { c.ExecuteDisbalanced(time, forward, false); });
}

void EntityManager::RotateWhenMoving(const std::string& guid, float angleComparison) {
    With(*this, guid, [&](CharacterEntity& c) { c.RotateWhenMoving(angleComparison); });
}

void EntityManager::PrepareNuke(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.PrepareArrow(); });
}

void EntityManager::ShotNuke(const std::string& guid, const engine::Vector3& start,
                             const engine::Vector3& forward) {
    With(*this, guid, [&](CharacterEntity& c) { c.ShotNuke(start, forward); });
}

void EntityManager::SetWearState(const std::string& guid, int i, int state) {
    With(*this, guid, [&](CharacterEntity& c) { c.SetWearState(i, state); });
}

SkinWearObject* EntityManager::SetWear(const std::string& guid, std::uint32_t id, int state) {
    CharacterEntity* character = GetCharacterEntity(guid);
    // EquipWear records the shield itself, with its enchant state.
    return character ? character->EquipWear(id, state) : nullptr;
}

void EntityManager::UnEquipWeapon(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.UnEquipWeapon(); });
}

void EntityManager::UnEquipWear(const std::string& guid, int slotIndex) {
    With(*this, guid, [&](CharacterEntity& c) {
        // The shield has a record besides the worn piece. EquipWear fills it on the way in, and it
        // is emptied here on the way out, before the slot itself is cleared. Taking off any other
        // slot leaves the shield record alone.
        if (slotIndex == kShieldSlot) c.SetShieldInfo(std::nullopt);
        c.UnEquip(slotIndex);
    });
}

void EntityManager::Death(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.ExecuteDeath(); });
}

void EntityManager::ExecuteHealing(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.ExecuteHealing(); });
}

void EntityManager::Ressurected(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.ExecuteRessurection(false); });
}

void EntityManager::Resed(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.Resed(); });
}

void EntityManager::LockTarget(const std::string& guid, const std::string& lookTo) {
    CharacterEntity* character = GetCharacterEntity(guid);
    // Without a registered character to do the locking, the target is not even looked up.
    if (!character) return;
    // The no-target value is tested before the lookup, so it is never treated as a character id.
    // An id that is not registered, or whose character has no body, ends the same way, with a null
    // body.
    SkinComponent* targetBody = lookTo != kNoLockTarget ? GetSkinComponent(lookTo) : nullptr;
    engine::Collider* lock = targetBody ? targetBody->LockCollider() : nullptr;
    // Every failed step above arrives here as null: no target asked for, no such character, no
    // body, or a body without a lock collider. A call naming a missing target therefore does not
    // keep the earlier lock by being ignored; the character is told null. Otherwise it gets the
    // address of the collider's transform, which still belongs to the target.
    character->LockTarget(lock ? &lock->transform() : nullptr);
}

void EntityManager::Landing(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.Landing(); });
}

void EntityManager::HardLanding(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.HardLanding(); });
}

void EntityManager::Falling(const std::string& guid) {
    With(*this, guid, [](CharacterEntity& c) { c.Falling(); });
}

// --- room hooks ---

namespace {

// Over every character in update order, by index: a hook may register or remove.
template <class F>
void ForEach(const std::vector<CharacterEntity*>& list, F&& action) {
    // The length is read again at each step, and an index stays usable when the list grows and
    // moves its storage, where an iterator would not. A character appended by a hook is visited in
    // the same pass. With A, B, C in the list, if B's hook removes B, then C moves to index 1
    // while the loop goes on to 2, so C is skipped in this pass.
    for (size_t i = 0; i < list.size(); ++i) action(*list[i]);
}

}  // namespace

void EntityManager::PrepareAllSync() {
    // Takes the stream from every character at once; SetStreamComponentForCharacter sets it for a
    // single one by id.
    ForEach(fUpdatableEntities, [](CharacterEntity& c) { c.Net_SetStreamComponent(nullptr); });
}

void EntityManager::SetAllSyncWhatWeWantedLocaly() {
    // No stream is chosen here: each character makes its own check and sets its stream
    // accordingly.
    ForEach(fUpdatableEntities, [](CharacterEntity& c) { c.CheckLocallyAndSetStream(); });
}

void EntityManager::PrepareAllOffline() {
    ForEach(fUpdatableEntities, [](CharacterEntity& c) { c.Offline_Prepare(); });
}

void EntityManager::DoForOffline() {
    ForEach(fUpdatableEntities, [](CharacterEntity& c) { c.Offline_Ready(); });
}

void EntityManager::ClearCustomStr(const std::string& cashedGUID) {
    // The id does not select a character here. It is handed to every one in the list, and what to
    // do with it is left to each character.
    ForEach(fUpdatableEntities, [&](CharacterEntity& c) { c.Net_ClearCustomStr(cashedGUID); });
}

void EntityManager::Net_BeReadyOne() {
    engine::Log::Info("one ready");
    --joinCount_;
}

void EntityManager::SetStreamComponentForCharacter(const std::string& guid,
                                                   StreamComponent* stream) {
    CharacterEntity* character = GetCharacterEntity(guid);
    // Unlike the actions above, a miss is logged. The stream is not kept for later either, so a
    // character registered after this call gets nothing from it, and the call has to come again
    // once the character exists.
    if (!character) {
        engine::Log::Info("Not Founded KEYS");
        return;
    }
    character->Net_SetStreamComponent(stream);
}

}  // namespace tharnvale
