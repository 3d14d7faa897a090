#pragma once
// Spell definitions and their effects. A spell's id is its index in the spell storage.

#include <string>
#include <vector>

#include "game/data/enum_names.h"
#include "game/data/json/json_fields.h"
#include "game/data/values/animation_curve.h"

namespace tharnvale {

// One effect a spell applies to each target, in order. Values are parallel: tNumeric[i] says
// what iNumeric[i] is (a resource for Restore, damage / mana burn / disbalance for Damage, a
// status value type for the timed kinds).
struct SpellDefine {
    SpellDefinition S_Definition = SpellDefinition::Restore;
    bool pasitive = false;
    tharnvale::TargetType TargetType = TargetType::Enemy;
    // A status of this effect refreshes instead of stacking.
    bool bSingle = false;
    // Status duration in seconds.
    float fNumeric = 0;
    std::vector<int> tNumeric;
    std::vector<int> iNumeric;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("S_Definition", s.S_Definition);
        v("pasitive", s.pasitive);
        v("TargetType", s.TargetType);
        v("bSingle", s.bSingle);
        v("fNumeric", s.fNumeric);
        v("tNumeric", s.tNumeric);
        v("iNumeric", s.iNumeric);
    }
};
THARNVALE_RECORD_JSON(SpellDefine)

struct MetaSpell {
    MetaSpell() = default;
    explicit MetaSpell(int id) : MetaID(id) {}

    int MetaID = 0;
    std::string IconAtlas;
    std::string Name = "NoName";
    std::string IconName = "Empty";
    std::string Description = "No Description";
    // Cast animation, a SpellAnimType value.
    int IndexAnimation = 0;
    float CastTime = 0;
    float AfterCastDelay = 0;
    // A projectile whose collision applies the effects, rather than an area at once.
    bool Nuke = false;
    float forwarRangeCharacter = 1;
    float Radius = 0.3f;
    bool WantCastObject = true;
    int CastPrefabId = 0;
    int CollisedPrefabId = 0;
    int RealisePrefabId = 0;
    // Released as a magic area, or else as a hit box carried by the arm.
    bool RealiseNukeArea = true;
    // By resource: HP, MP, stamina.
    std::vector<int> Costs = std::vector<int>(3, 0);
    bool SpelCastWithWalk = false;
    float BeginProtectBalanceTime = 0.3f;
    AnimationCurve RotationCurve;
    float MoneveurTime = 0;
    bool RequireWeapon = false;
    std::vector<int> RequireType;
    bool RequireShield = false;
    int SpellPrice = 0;
    bool Physical = false;
    std::vector<tharnvale::SpellDefine> SpellDefine;

    // A short cost array charges nothing for the missing resources.
    int CostOf(int resource) const {
        return resource >= 0 && static_cast<size_t>(resource) < Costs.size()
                   ? Costs[static_cast<size_t>(resource)]
                   : 0;
    }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("MetaID", s.MetaID);
        v("Name", s.Name);
        v("Description", s.Description);
        v("IconAtlas", s.IconAtlas);
        v("IconName", s.IconName);
        v("IndexAnimation", s.IndexAnimation);
        v("CastTime", s.CastTime);
        v("AfterCastDelay", s.AfterCastDelay);
        v("Nuke", s.Nuke);
        v("forwarRangeCharacter", s.forwarRangeCharacter);
        v("Radius", s.Radius);
        v("WantCastObject", s.WantCastObject);
        v("CastPrefabId", s.CastPrefabId);
        v("CollisedPrefabId", s.CollisedPrefabId);
        v("RealisePrefabId", s.RealisePrefabId);
        v("RealiseNukeArea", s.RealiseNukeArea);
        v("Costs", s.Costs);
        v("SpelCastWithWalk", s.SpelCastWithWalk);
        v("BeginProtectBalanceTime", s.BeginProtectBalanceTime);
        v("RotationCurve", s.RotationCurve);
        v("MoneveurTime", s.MoneveurTime);
        v("RequireWeapon", s.RequireWeapon);
        v("RequireType", s.RequireType);
        v("RequireShield", s.RequireShield);
        v("SpellPrice", s.SpellPrice);
        v("Physical", s.Physical);
        v("SpellDefine", s.SpellDefine);
    }
};
THARNVALE_RECORD_JSON(MetaSpell)

}  // namespace tharnvale
