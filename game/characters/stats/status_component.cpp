/*
 * Keeps the list of timed statuses on a character, ages them, and sums their bonuses.
 * AddStackStatus appends a status or restarts one; Execute advances the timers, passes periodic
 * effects to the owner and then removes what has expired. The owner's reaction may change the list
 * during a pass, so statuses are tracked by serial number and a clear counter tells Execute when
 * to stop.
 */
#include "game/characters/stats/status_component.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace tharnvale {

bool StatusComponent::CheckDefineForRedraw(const SpellDefine& d) {
    return d.S_Definition == SpellDefinition::Buff || d.S_Definition == SpellDefinition::DeBuff ||
           d.S_Definition == SpellDefinition::Dot || d.S_Definition == SpellDefinition::Regen;
}

void StatusComponent::AddStackStatus(const std::shared_ptr<const MetaSpell>& metaSpell,
                                     int indexDefine) {
    // The effect is looked up by index, so a missing spell or an index outside its list is logged
    // and adds nothing.
    if (!metaSpell || indexDefine < 0 ||
        static_cast<size_t>(indexDefine) >= metaSpell->SpellDefine.size()) {
        engine::Log::Warning("statuses: no effect " + std::to_string(indexDefine) +
                             (metaSpell ? " in spell " + std::to_string(metaSpell->MetaID)
                                        : std::string(" of an unknown spell")));
        return;
    }
    const SpellDefine& e = metaSpell->SpellDefine[static_cast<size_t>(indexDefine)];
    // A single effect never stacks: casting it again restarts the timer of the status with the
    // same spell and effect index.
    if (e.bSingle) {
        for (TickStatus& s : tickStatus_) {
            if (s.M_Id == metaSpell->MetaID && s.D_Id == indexDefine) {
                s.CurrentTime = 0;
                TickStatusShift.Raise();
                return;
            }
        }
    }
    TickStatus status(e.fNumeric, 0, metaSpell->MetaID, indexDefine, CheckDefineForRedraw(e),
                      e.pasitive);
    status.ChangeTypeVal(e.tNumeric, e.iNumeric);
    status.Stackable = !e.bSingle;
    status.spell = metaSpell;
    status.serial = nextSerial_++;
    tickStatus_.push_back(std::move(status));
    TickStatusShift.Raise();
}

void StatusComponent::Execute(float delta) {
    const unsigned clearsBefore = clears_;
    // Statuses added by an owner's reaction wait for the next pass.
    const size_t count = tickStatus_.size();
    // Two bounds: count leaves out statuses added during the pass, and the live size guards
    // against a list that has shrunk.
    for (size_t i = 0; i < count && i < tickStatus_.size(); ++i) {
        TickStatus& s = tickStatus_[i];
        s.CurrentTime += delta;
        // Only noted here, since erasing now would shift the indices of the loop. An expiring
        // status can still apply its effect in this pass.
        if (s.CurrentTime >= s.FullTime) ts_.push_back(s.serial);
        if (!s.changedCaller) continue;
        currentTime_ += delta;
        if (currentTime_ > fixDeltaTick) {
            currentTime_ = 0;
            // Copies: the reaction may change the list under the reference.
            const std::span<const int> types = s.addtypes;
            const std::span<const int> values = s.addValues;
            // Holds a share of the spell while the reaction runs, in case the status itself is
            // removed.
            const std::shared_ptr<const MetaSpell> keep = s.spell;
            if (s.pasitive)
                AddTickElem(types, values);
            else
                RemoveTickElem(types, values);
            // The owner's reaction called RemoveAll, so s no longer refers to a live status.
            if (clears_ != clearsBefore) break;
        }
        TickStatusRedraw.Raise(tickStatus_);
    }
    if (clears_ != clearsBefore) {
        ts_.clear();
        return;
    }
    for (unsigned serial : ts_) {
        auto it = std::find_if(tickStatus_.begin(), tickStatus_.end(),
                               [serial](const TickStatus& s) { return s.serial == serial; });
        // Already removed by something else during the pass.
        if (it == tickStatus_.end()) continue;
        tickStatus_.erase(it);
        TickStatusShift.Raise();
    }
    ts_.clear();
}

int StatusComponent::CollectByIndexType(int indexType) const {
    int sum = 0;
    for (const TickStatus& s : tickStatus_) {
        const size_t n = std::min(s.addtypes.size(), s.addValues.size());
        for (size_t i = 0; i < n; ++i)
            if (s.addtypes[i] == indexType) sum += s.pasitive ? s.addValues[i] : -s.addValues[i];
    }
    return sum;
}

// Adds the summed bonus as a percentage: a base of 200 with bonuses totalling 15 gives 230, and
// with -15 gives 170. Fractions are dropped, so 33 with 10 gives 36.
int StatusComponent::Collect(int bs, int type) const {
    const int product = bs * CollectByIndexType(type);
    return bs + static_cast<int>(static_cast<float>(product) / 100.0f);
}

void StatusComponent::RemoveAll() {
    tickStatus_.clear();
    // Lets an Execute pass that is still running see that its list was emptied, even if new
    // statuses were added since.
    ++clears_;
    TickStatusShift.Raise();
}

void StatusComponent::AddTickElem(std::span<const int> types, std::span<const int> values) {
    if (C_Ent) C_Ent->AddedTickValue(types, values);
}

void StatusComponent::RemoveTickElem(std::span<const int> types, std::span<const int> values) {
    if (C_Ent) C_Ent->RemovedTickValue(types, values);
}

}  // namespace tharnvale
