/*
 * Walks the spell list once and collects problems without changing anything or stopping at the
 * first one. For each spell it compares the two times, asks the pool for the named template and
 * casts that to the type the spell's flags call for. A template that is absent or of the wrong
 * type ends the checks that depend on it, so one mistake does not set off further reports.
 */
#include "game/characters/effects/spell_content_check.h"

#include <string>

#include "game/characters/effects/arm_box_behaviour.h"
#include "game/characters/effects/nuke_behaviour.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/storages/data_manager.h"

namespace tharnvale {

std::vector<ContentProblem> CheckSpellTemplates(const std::vector<MetaSpell>& spells,
                                                EntityObjectsSystem& pool) {
    const std::string file = std::string(DataManager::prefix) +
                             std::string(DataManager::assetSpellsStoragePath) +
                             std::string(DataManager::suffix);
    std::vector<ContentProblem> problems;
    for (size_t i = 0; i < spells.size(); ++i) {
        const MetaSpell& s = spells[i];
        // The path uses the spell's position in the list, so the fourth spell reports under
        // "/Spells/3/RealisePrefabId".
        const std::string base = "/Spells/" + std::to_string(i);
        auto report = [&](const std::string& field, std::string message) {
            problems.push_back({file, base + field, std::move(message)});
        };
        // Negated so that equal times and a NaN are reported too. There is no `continue`, so the
        // template is still checked.
        if (!(s.CastTime < s.MoneveurTime))
            report("/MoneveurTime", "not above CastTime " + std::to_string(s.CastTime) +
                                        ": the spell is never released");
        SubjectEntity* shape = pool.AskItem(s.RealisePrefabId);
        const std::string id = std::to_string(s.RealisePrefabId);
        if (!shape) {
            report("/RealisePrefabId", "no template " + id);
            continue;
        }
        // RealiseNukeArea is tested first: when it is off an arm box is required, whatever Nuke
        // says.
        if (!s.RealiseNukeArea) {
            auto* box = dynamic_cast<ArmBoxBehaviour*>(shape);
            if (!box) {
                report("/RealisePrefabId", "template " + id + " is not an arm box");
                continue;
            }
            if (!box->HitboxCollider)
                report("/RealisePrefabId", "arm box " + id + " has no HitboxCollider");
            if (box->hand == ArmBoxBehaviour::kBothHands &&
                (!box->secondHand || !box->secondHand->HitboxCollider))
                report("/RealisePrefabId", "two-hand arm box " + id + " has no second hand");
        } else if (s.Nuke) {
            auto* nuke = dynamic_cast<NukeBehaviour*>(shape);
            if (!nuke)
                report("/RealisePrefabId", "template " + id + " is not a projectile");
            else if (!nuke->nukeCollider)
                report("/RealisePrefabId", "projectile " + id + " has no nukeCollider");
        } else if (!dynamic_cast<EffectObject*>(shape)) {
            report("/RealisePrefabId", "template " + id + " is not an effect");
        }
    }
    return problems;
}

}  // namespace tharnvale
