// What a spell does to the characters it reaches: each effect definition picks its target by
// side (or the caster itself) and applies its kind. Only the local half: the room's copies
// are told by the streams the callers hold.

#include <array>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/enum_names.h"
#include "game/data/model/meta_spell.h"
#include "game/online/stream_component.h"

namespace tharnvale {

namespace {

// These codes double as indices into the array that ValuesByCode returns, so they must stay within
// 0 to 2 unless its size and its range check change with them.
constexpr int kDamageCode = 0;
constexpr int kManaBurnCode = 1;
constexpr int kPoiseCode = 2;

// The value of each code (later entries of a code win; absent ones are 0).
std::array<int, 3> ValuesByCode(const SpellDefine& define) {
    std::array<int, 3> values{};
    // The two lists are read as pairs, so the shorter one sets the length and an unpaired tail is
    // ignored. With tNumeric {0, 2, 0} and iNumeric {10, 5, 30} the result is {30, 0, 5}: the
    // second 0 replaces the first, and code 1 was not named.
    const size_t n = std::min(define.tNumeric.size(), define.iNumeric.size());
    for (size_t i = 0; i < n; ++i) {
        const int code = define.tNumeric[i];
        // A code outside the array is skipped, since writing it would run past the three entries.
        if (code >= 0 && code < 3) values[static_cast<size_t>(code)] = define.iNumeric[i];
    }
    return values;
}

// The definition's target seen from the caster; empty when the body is not one it applies to.
std::string TargetOf(const SpellDefine& define, const std::string& senderGUID, bool selfAlly,
                     const EntityWrapper& wrapper) {
    // Self is answered before any side is compared, so here the body passed in has no influence on
    // the result.
    if (define.TargetType == TargetType::Self) return senderGUID;
    // Sides are relative to the caster: for a caster with selfAlly false, a body with Ally false
    // is on the same side and counts for Allies, not for Enemy.
    const bool sameSide = wrapper.Ally == selfAlly;
    if (define.TargetType == TargetType::Allies && sameSide) return wrapper.OwnerGUID;
    if (define.TargetType == TargetType::Enemy && !sameSide) return wrapper.OwnerGUID;
    return {};
}

}  // namespace

// The form for many bodies: definitions run in their stored order, and one definition is applied
// to the whole list before the next begins. The caller's list is used up by the call, and it is
// emptied even when the spell is null.
void EntityManager::ApplyDefinitionSpell(const std::string& senderGUID, bool selfAlly,
                                         std::vector<EntityWrapper*>& wrappers,
                                         const std::shared_ptr<const MetaSpell>& metaSpell) {
    if (metaSpell)
        for (size_t i = 0; i < metaSpell->SpellDefine.size(); ++i)
            RealiseSpellDefine(senderGUID, selfAlly, wrappers, metaSpell, static_cast<int>(i));
    wrappers.clear();
}

void EntityManager::ApplyDefinitionSpell(const std::string& senderGUID, bool selfAlly,
                                         EntityWrapper& wrapper,
                                         const std::shared_ptr<const MetaSpell>& metaSpell) {
    if (!metaSpell) return;
    // A definition may end the body it applies to: hold it weakly between definitions.
    const engine::Ref<EntityWrapper> body = &wrapper;
    for (size_t i = 0; i < metaSpell->SpellDefine.size(); ++i) {
        EntityWrapper* live = body.get();
        // Once the body is gone the remaining definitions are dropped, including any that would
        // have targeted the caster itself.
        if (!live) return;
        RealiseSpellDefine(senderGUID, selfAlly, *live, metaSpell, static_cast<int>(i));
    }
}

void EntityManager::RealiseSpellDefine(const std::string& senderGUID, bool selfAlly,
                                       EntityWrapper& wrapper,
                                       const std::shared_ptr<const MetaSpell>& metaSpell,
                                       int index) {
    // The index must come from this spell's own definitions: at() throws on one that is out of
    // range. Both callers above count from 0 to the size.
    const SpellDefine& define = metaSpell->SpellDefine.at(static_cast<size_t>(index));
    const std::string target = TargetOf(define, senderGUID, selfAlly, wrapper);
    if (!target.empty()) RealiseSpellDefineSegment(senderGUID, define, target, metaSpell, index);
}

void EntityManager::RealiseSpellDefine(const std::string& senderGUID, bool selfAlly,
                                       const std::vector<EntityWrapper*>& wrappers,
                                       const std::shared_ptr<const MetaSpell>& metaSpell,
                                       int index) {
    const SpellDefine& define = metaSpell->SpellDefine.at(static_cast<size_t>(index));
    // Handled apart from the loop so the caster is affected once, however many bodies were hit.
    // TargetOf would name the caster for each body, so three bodies would mean three applications
    // and an empty list would mean none.
    if (define.TargetType == TargetType::Self) {
        RealiseSpellDefineSegment(senderGUID, define, senderGUID, metaSpell, index);
        return;
    }
    // Owner ids first: applying one may take another body away.
    std::vector<std::string> targets;
    // Null entries are passed over. Owner ids are not merged, so an owner with two bodies in the
    // list takes the effect twice.
    for (const EntityWrapper* w : wrappers) {
        if (!w) continue;
        std::string t = TargetOf(define, senderGUID, selfAlly, *w);
        if (!t.empty()) targets.push_back(std::move(t));
    }
    for (const std::string& t : targets)
        RealiseSpellDefineSegment(senderGUID, define, t, metaSpell, index);
}

void EntityManager::RealiseSpellDefineSegment(const std::string& casterGUID,
                                              const SpellDefine& define,
                                              const std::string& targetGUID,
                                              const std::shared_ptr<const MetaSpell>& metaSpell,
                                              int index) {
    // Both characters are looked up again for each segment, because an earlier one may have
    // removed either of them. A missing one ends the segment quietly.
    CharacterEntity* caster = GetCharacterEntity(casterGUID);
    CharacterEntity* target = GetCharacterEntity(targetGUID);
    if (!caster || !target || !metaSpell) return;
    const std::array<int, 3> values = ValuesByCode(define);
    engine::Log::Info("spell " + std::to_string(metaSpell->MetaID) + ": " +
                      std::string(EnumName(define.S_Definition)) + " on " + targetGUID + " from " +
                      casterGUID);
    // Damage is finished inside this block and never reaches the collision effect or the switch
    // below. A dead or dodging target loses neither health nor mana, as the return comes before
    // both.
    if (define.S_Definition == SpellDefinition::Damage) {
        if (target->dead || target->InfoComponent.Dodge) return;
        const int damage = values[kDamageCode];
        const int poise = values[kPoiseCode];
        if (metaSpell->Physical)
            caster->ExecutePhysicSpellDamage(targetGUID, damage, poise,
                                             metaSpell->CollisedPrefabId);
        else
            caster->ExecuteMagicSpellDamage(targetGUID, damage, poise, metaSpell->CollisedPrefabId);
        // The damage may have removed the target.
        if (CharacterEntity* still = GetCharacterEntity(targetGUID);
            still && values[kManaBurnCode] > 0)
            still->ManaBurn(values[kManaBurnCode]);
        return;
    }
    // This comes before the switch checks whether the target is dead, so the effect is requested
    // even when the definition then changes nothing.
    SetCollisionEffect(targetGUID, metaSpell->CollisedPrefabId);
    // Only the side that owns the caster's stream passes the effect on; a caster whose stream
    // belongs to someone else gets the local effect alone.
    if (caster->InfoComponent.Sync && caster->StreamComponent && caster->StreamComponent->IsMine())
        caster->StreamComponent->SetCollisionEffect(targetGUID, metaSpell->CollisedPrefabId);
    switch (define.S_Definition) {
        case SpellDefinition::Restore: {
            if (target->dead) return;
            // The list always has three entries in code order, with 0 for a code the definition
            // does not name: a lone code 1 worth 20 becomes {0, 20, 0}.
            const std::vector<int> restore(values.begin(), values.end());
            target->Restore(restore);
            // A target whose stream belongs to another side is restored on the local copy above,
            // then the same amounts are sent through its stream.
            if (target->InfoComponent.Sync && target->StreamComponent &&
                !target->StreamComponent->IsMine())
                target->StreamComponent->SendRestore(restore);
            return;
        }
        case SpellDefinition::Hate:
            // Hate takes the first raw number whatever its code in tNumeric, so ValuesByCode plays
            // no part here.
            if (!target->dead && !define.iNumeric.empty())
                target->AddHateVal(casterGUID, define.iNumeric[0]);
            return;
        case SpellDefinition::Ressurect:
            // The reverse of the other cases: this one needs a dead target and leaves a living one
            // alone.
            if (target->dead) target->AddRessurect();
            return;
        case SpellDefinition::Buff:
        case SpellDefinition::DeBuff:
        case SpellDefinition::Dot:
        case SpellDefinition::Regen:
            // The status receives the spell and the definition's index instead of the values
            // worked out above, so the index must keep matching this spell.
            if (!target->dead) target->AddStackStatus(metaSpell, index);
            return;
        case SpellDefinition::Trick:
            if (!target->dead) target->DropLockTarget();
            return;
        default:
            return;
    }
}

}  // namespace tharnvale
