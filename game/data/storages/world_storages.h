#pragma once
// NPC templates, their placements in the three worlds, and the teleport points.

#include <string_view>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/model/npc_data.h"
#include "game/data/model/teleport_point.h"

namespace tharnvale {

struct NPCConstructor {
    std::vector<NPCData> NPC;

    // The first template with that key (exact comparison); null when there is none.
    const NPCData* Find(std::string_view key) const {
        for (const NPCData& npc : NPC)
            if (npc.Key == key) return &npc;
        return nullptr;
    }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("NPC", s.NPC);
    }
};
THARNVALE_RECORD_JSON(NPCConstructor)

struct NPCB {
    // By layout number: 0 hub, 1 open world, 2 single arena.
    std::vector<NPCBData> NPCBdata;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("NPCBdata", s.NPCBdata);
    }
};
THARNVALE_RECORD_JSON(NPCB)

struct SceneLocationData {
    std::vector<tharnvale::TeleportPointData> TeleportPointData;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("TeleportPointData", s.TeleportPointData);
    }
};
THARNVALE_RECORD_JSON(SceneLocationData)

}  // namespace tharnvale
