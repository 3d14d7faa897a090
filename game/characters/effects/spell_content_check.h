#pragma once
// What the spell storage asks of the pooled templates it names, checked against the pool's
// own copies of them: a released spell's template must be an effect (a projectile for a
// projectile spell, with its trigger), an arm spell's an arm box with its volume (and its
// left-hand volume for both hands); a spell whose cast time is not below its turning time
// is never released. Each problem names the storage file and the spell's field.

#include <vector>

#include "game/data/content/content_check.h"
#include "game/data/model/meta_spell.h"

namespace tharnvale {

class EntityObjectsSystem;

std::vector<ContentProblem> CheckSpellTemplates(const std::vector<MetaSpell>& spells,
                                                EntityObjectsSystem& pool);

}  // namespace tharnvale
