#pragma once
// Script commands that make characters through the entity manager and have them act, for
// the headless character demonstration (see the README):
//
//   entity spawn NAME [X Z]          a human of the male preset under id NAME, at (X, 0, Z)
//   entity act NAME ACTION [ARGS]    parry | roll F S | attack N | sprint-attack |
//                                    dodge-attack | heal | wall-break | stagger forward|back |
//                                    death | resurrect [now] | resed | cast SPELL |
//                                    block on|off | damage N [front|back] | wear ITEM [STATE] |
//                                    unwear SLOT | weapon ITEM [STATE] | unweapon |
//                                    effect TEMPLATE | arrow | shoot | side ally|enemy |
//                                    lock ID|none (the lock-on target) |
//                                    stat hp|mp|stamina|balance MAX (that maximum, filled,
//                                    without regeneration: a fixed value to check against)
//   entity remove NAME | entity clear
//   expect-entity NAME registered|absent|dodging|not-dodging|can-parry|blocking|not-blocking
//   expect-entity NAME feet-passes-on|feet-passes-off   (whether its body runs the IK passes)
//   expect-entity NAME hp N | expect-entity NAME state STATE   (its base layer's state)
//   expect-entity count N            characters registered
//   damage ID AMOUNT                 a hit of AMOUNT from in front (EntityManager::SetDamage)
//   apply-status ID SPELL [INDEX]    the timed status of the spell's effect INDEX (default:
//                                    its first effect shown as a status) on the character
//   cast ID SPELL                    the spell as a press makes it (an acting character
//                                    buffers it; a plain one casts at once)
//   herb ID                          the healing herb as the heads-up display's button uses
//                                    it: refused while the character is busy or dead
//
// ID (of entity act, damage, apply-status, cast, herb and expect-entity) is a character id, or
// `player` for the player's own character, whatever kind the entity manager made it. Every action
// goes through the entity manager's operations by id, and each command writes one log line
// ("entity Hero: parry", "damage player: 30").

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/runner/script.h"

namespace tharnvale {

class EntityScriptCommands : public engine::EngineSystem {
public:
    explicit EntityScriptCommands(engine::Engine& engine);

private:
    using Args = std::vector<std::string>;
    engine::ScriptStep Entity(const Args& a);
    engine::ScriptStep Act(const Args& a);
    engine::ScriptStep Expect(const Args& a);
    engine::ScriptStep Damage(const Args& a);
    engine::ScriptStep ApplyStatus(const Args& a);
    engine::ScriptStep Cast(const Args& a);
    engine::ScriptStep Herb(const Args& a);

    engine::Engine& engine_;
};

}  // namespace tharnvale
