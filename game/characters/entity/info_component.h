#pragma once
// The per-character state record every part of a character reads and writes: its id, the
// flags of the action it is in, what it holds and carries, and the handles of its running
// routines. A plain record owned by its character.

#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/data/model/attack_info.h"
#include "game/data/model/item_container.h"

namespace tharnvale {

class WeaponObject;
class EffectObject;

struct InfoComponent {
    // The character id (see entity_manager.h).
    std::string GUID;
    // An action is running: input actions and equipment changes wait.
    bool CurrentlyEventsLocked = false;
    // Only walking is allowed (parry recovery, casting on the move).
    bool CurrentlyOnlywalk = false;
    // The name shown for another player's character.
    std::string NickNameCharacter;
    // The character has a replication component.
    bool Sync = false;
    // Inside its parry window.
    bool CanParry = false;
    // Hits by and on this character are resolved on this device (scene allies, NPCs).
    bool Local = false;
    // Roll invulnerability: weapon hits and spell damage dealt by others skip it.
    bool Dodge = false;
    // Incoming damage is ignored (during a played resurrection).
    bool IgnoreIncomeDamage = false;
    bool ShieldBlock = false;
    bool TargetLocked = false;
    // The worn shield (item and enchant state), or none.
    std::optional<ItemContainer> ShieldInfo;
    // The held weapon, or the body's own fist weapon.
    engine::Ref<WeaponObject> CashedWeaponObject;
    // The hand's emitter (attack sounds).
    engine::Ref<engine::AudioSource> HandAudioSource;
    // The missile held in the hand between preparing and shooting it.
    engine::Ref<EffectObject> CashedNuke;
    // The cast effect of the spell being cast.
    engine::Ref<EffectObject> TemPeffectObject;
    // Which of the body's hit effects to show: the worn armour's, 0 without armour.
    int IndexBloodDamage = 0;
    engine::RoutineHandle AdditiveRoutineRollCollision;
    engine::RoutineHandle RoutineAdditiveAnimatorLayer;
    engine::RoutineHandle RoutineCurrentEvent;
    // The held weapon's move set.
    tharnvale::AttackInfo AttackInfo;
    // Damage and poise multipliers of the current hit segment.
    float MultDamage = 1;
    float MultDisbalance = 1;
    // Layer mask of the casts that look for character bodies: layer 2.
    int TargetLayerWrappers = 4;
};

}  // namespace tharnvale
