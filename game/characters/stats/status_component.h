#pragma once
// The timed statuses on one character (buffs, debuffs, damage and regeneration over time),
// in the order they were added, with the attack and defence modifiers they give.
//
// One pass (Execute, at the start of the character's physics step while it lives): every
// status advances by the step and is remembered as expired once its elapsed time reaches its
// duration; a status that takes part in the periodic application adds the step to the ONE
// accumulator the character's statuses share, and when that sum passes 0.25 s the accumulator
// restarts and the status being visited is applied to the owner once. So with n statuses the
// accumulator crosses about n times as often, and each crossing goes to whichever status is
// visited at that moment. TickStatusRedraw follows each visited periodic status. After the
// loop the expired statuses leave the list, one TickStatusShift each.
//
// The owner's reaction to an application may end the character (RemoveAll on death) or add
// statuses; the pass then stops, or leaves the new statuses for the next pass.

#include <span>
#include <vector>

#include "engine/core/event.h"
#include "game/characters/stats/tick_status.h"

namespace tharnvale {

// What a status applies itself to: the character that carries it.
class IStatusOwner {
public:
    virtual ~IStatusOwner() = default;
    virtual void AddedTickValue(std::span<const int> types, std::span<const int> values) = 0;
    virtual void RemovedTickValue(std::span<const int> types, std::span<const int> values) = 0;
};

// Status value types that are bonuses in percent rather than resources.
inline constexpr int kStatusPhysicalAttack = 3;
inline constexpr int kStatusMagicAttack = 4;
inline constexpr int kStatusPhysicalDefence = 5;
inline constexpr int kStatusMagicDefence = 6;

class StatusComponent {
public:
    explicit StatusComponent(IStatusOwner* owner = nullptr) : C_Ent(owner) {}

    // The list changed: a status added, refreshed or removed.
    engine::Event<> TickStatusShift;
    // After each visited periodic status in a pass, with the list.
    engine::Event<const std::vector<TickStatus>&> TickStatusRedraw;

    void SetOwner(IStatusOwner* owner) { C_Ent = owner; }

    // Adds the status of effect `indexDefine`, or, for a single effect already present,
    // restarts its elapsed time (its values and duration are not read again). A missing spell
    // or an index outside its effects is logged and changes nothing.
    void AddStackStatus(const std::shared_ptr<const MetaSpell>& metaSpell, int indexDefine);
    // One pass of `delta` seconds (above).
    void Execute(float delta);

    // bs + truncation of (bs x S) / 100, S being the summed percentages of type 3, 4, 5 or 6.
    int CollectPAR(int bs) const { return Collect(bs, kStatusPhysicalAttack); }
    int CollectMAR(int bs) const { return Collect(bs, kStatusMagicAttack); }
    int CollectPD(int bs) const { return Collect(bs, kStatusPhysicalDefence); }
    int CollectMD(int bs) const { return Collect(bs, kStatusMagicDefence); }
    // Sum over the statuses' pairs of that type: +value when positive, -value otherwise.
    int CollectByIndexType(int indexType) const;

    // Empties the list (death) and raises TickStatusShift.
    void RemoveAll();
    const std::vector<TickStatus>& getAllStatus() const { return tickStatus_; }

    void AddTickElem(std::span<const int> types, std::span<const int> values);
    void RemoveTickElem(std::span<const int> types, std::span<const int> values);

    // Buff, DeBuff, Dot and Regen are shown as statuses and applied periodically.
    static bool CheckDefineForRedraw(const SpellDefine& spellDefinition);

    // Seconds between periodic applications.
    static constexpr float fixDeltaTick = 0.25f;
    // The shared accumulator toward the next application.
    float currentTime() const { return currentTime_; }

private:
    int Collect(int bs, int type) const;

    IStatusOwner* C_Ent = nullptr;
    std::vector<TickStatus> tickStatus_;
    float currentTime_ = 0;
    std::vector<unsigned> ts_;  // serials of the statuses that expired in this pass
    unsigned nextSerial_ = 1;
    unsigned clears_ = 0;  // RemoveAll calls, so a pass sees one made from inside it
};

}  // namespace tharnvale
