#pragma once
// Script commands that make NPCs, hurt them and check them (README "NPCs"):
//
//   npc spawn KEY X Z          an NPC from its template at (X, 0, Z), brought to life
//   npc hit ID DAMAGE [FROM]   a hit from FROM (the player's character by default)
//   npc kill ID                its death, with the rewards it grants
//   npc player X Y Z           the player's character (after player enter) placed or moved
//                              there; the NPC streaming follows it
//   npc stream BUILD           stream the placements of that world build around it
//   expect-npc ID state combat|patrol|home|none
//   expect-npc ID alive true|false
//   expect-npc ID hp N
//   expect-npc ID home yes|no  (within 3 units of its home)
//   expect-npc ID stage N      the number of its current behaviour state
//   expect-npc ID owner self|other|none within S
//                              waits up to S real seconds for its owner in the room: this
//                              peer, another peer, or nobody (not replicated)
//   boss-fight ID              the boss's brain on and its bar drawn, as its arena does

#include "engine/core/engine.h"

namespace tharnvale {

void RegisterNpcScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
